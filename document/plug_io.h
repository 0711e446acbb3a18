#pragma once
// A pin of a container's IO module, and the matching pin of the container:
// DR_CONTAINER_IO until its first wire, it then pairs with a partner on the
// other side of the container boundary and takes the direction and datatype
// of what it is wired to.
#include <cstdint>
#include <string>
#include <vector>

#include "document/plug.h"

class CPlugIO2 : public CPlugNameable {
    KV_DECLARE_SERIAL(CPlugIO2)
public:
    // As the archive makes it: DR_IN, datatype -1 until read.
    CPlugIO2();
    // A fresh pin: no partner, DR_CONTAINER_IO, audio.
    CPlugIO2(CUG* owner, int16_t pin_index, const std::string& value_text, const std::string& name);
    // Clears the partner reference of every pin that names this one.
    ~CPlugIO2() override;

    // The nameable fields, int16 direction, the partner reference and from
    // version 94962 on the int16 datatype.
    void Serialize(CArchive& ar) override;
    // A partner that does not name this pin back is forgotten. Documents
    // older than 94962 store no datatype: the pair then takes the datatype
    // of the pin wired to it inside its container, as a new wire would give.
    void AfterLoad() override;

    CPlugIO2* GetPartner() override { return partner_; }
    int32_t GetDirection() override { return direction_; }
    int32_t GetDatatype() override { return datatype_; }
    // Not an input: across the boundary to the partner when there is one.
    void RequestUpstream(CPlug2* requesting, int32_t code) override;
    // Walks the chain of IO pins and wires to the real pin; ends on every
    // graph (a pin met twice stops the walk) and gives this pin when the
    // chain holds no real pin.
    CPlug2* Resolve() override;
    // An unpaired pin first pairs with the spare IO pin on the other side.
    void AddWire(CLine2* wire) override;
    // 0x4C, plus the resolved pin's flags when it is a real pin.
    uint32_t GetFlags() override;
    // Passed on to the resolved pin when the flags hold 0x400.
    void SetValueText(const std::string& text) override;
    // The resolved pin's list when it is a real input, else empty.
    std::string GetListText() override;
    std::string GetFileExtension() override;

    // One side of the pairing; the caller sets both.
    void SetPartner(CPlugIO2* partner);
    void SetDirection(int32_t direction) { direction_ = direction; }
    void SetDatatype(int32_t datatype) { datatype_ = datatype; }

private:
    // The datatype of the pin the inside half of the pair is wired to,
    // through nested containers; -1 when nothing inside is wired.
    int32_t InsideDatatype(int depth);

    CPlugIO2* partner_ = nullptr;
    int32_t direction_;
    int32_t datatype_;
    std::vector<CPlugIO2*> named_by_;  // pins whose partner is this one
};
