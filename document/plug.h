#pragma once
// A pin of a module document: its value text, its wires and its place in the
// structure view. Direction, datatype, flags, name, default, help and list
// come from the pin definition at its index in the owner type's definition
// array. Through its parameter part a pin is also a parameter that the
// panel, the host and the properties window read and set.
//
// A pin without a definition (no owner yet, or an index its owner's type
// does not declare) is inert: a hidden, document-only text parameter that
// refuses new wires, reaches no engine and is not listed among its module's
// parameters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/archive/archive.h"
#include "document/doc_ob.h"
#include "document/generic_parameter.h"
#include "document/pin_definition.h"

class CLine2;
class CPlugIO2;
class CUG;
class CVisualOb;
class generic_feature;
class generic_variable;

class CPlug2 : public CObject, public generic_parameter {
    KV_DECLARE_SERIAL(CPlug2)
public:
    // As the archive makes it: index 0, empty value, no owner.
    CPlug2();
    CPlug2(CUG* owner, int16_t pin_index, const std::string& value_text);
    // Deletes every wire (each first forgets this end), then tells the
    // pin's listeners code 8 and the owner's listeners code 16 with the pin.
    ~CPlug2() override;
    CPlug2(const CPlug2&) = delete;
    CPlug2& operator=(const CPlug2&) = delete;

    // int16 pin index, value text, and from version 36 on the wire list.
    void Serialize(CArchive& ar) override;

    // ---- pin operations
    virtual CPlugIO2* GetPartner() { return nullptr; }
    virtual int32_t GetDirection();
    // The largest value of the list text of the pin Resolve gives.
    virtual int32_t GetListMaximum();
    virtual pin_range GetRange();
    int32_t GetDatatype() override;
    std::string GetHelpText() override;
    virtual void AfterLoad() {}
    // Requests travel upstream to the modules that feed this pin: an input
    // passes them to the far pin of every wire it is the input end of; any
    // other pin hands them to its owner.
    virtual void RequestUpstream(CPlug2* requesting, int32_t code);
    // The real pin at the end of an IO chain; the pin itself here.
    virtual CPlug2* Resolve() { return this; }
    // Lists the wire and runs the first-wire rules (value takeover, spare
    // duplication, choices request). Called by the wire.
    virtual void AddWire(CLine2* wire);
    // Unlists the wire and tells the owner, which may remove this pin: the
    // caller must not touch the pin afterwards.
    virtual void RemoveWire(CLine2* wire);
    void SetName(const std::string& name) override {}
    virtual uint32_t GetFlags();

    // ---- parameter part
    std::string GetUnitText() override;
    bool IsPerProgram() override { return false; }
    bool IsNameEditable() override;
    bool IsValueEditable() override;
    std::string GetValueText() override;
    // Nothing when the text is the stored one. Otherwise the text is stored,
    // pushed into the bound feature, the owner is told
    // (CUG::OnPlugValueChanged), the document is marked modified and code 31
    // is notified with 0.
    void SetValueText(const std::string& text) override;
    std::string GetName() override;
    // GetName() == name, without copying the name (the classes that name
    // their pins themselves answer from their own field).
    virtual bool HasName(const std::string& name);
    std::string GetListText() override;
    std::string GetFileExtension() override;
    bool IsFileName() override;

    // ---- connections
    // The connection rules; the new wire, or null after the refusal's
    // message box (see connection_rules.h).
    CLine2* ConnectPins(CPlug2* other);
    // The pin at the other end of the first wire, or null.
    CPlug2* GetConnectedPlug();
    // Wires whose far pin belongs to a module that reaches the engine.
    int CountEngineConnections();
    // An input or setting with no engine connection, or an output valued
    // by the document: the engine takes this pin's value text.
    bool NeedsDocumentValue();
    // An auto-duplicating pin that neither it nor its partner has wired.
    bool IsUnusedSpare();
    void NotifyWires(int32_t code, intptr_t arg);
    bool IsConnectedTo(CPlug2* other);
    void DeleteAllWires();
    // For every wire of the other pin, the owner's container makes a wire
    // between this pin and that wire's far end.
    void CopyWiresFrom(CPlug2* other);
    // A list input whose declared list is "{AUTO}".
    bool IsAutoList();
    const std::vector<CLine2*>& wires() const { return wires_; }

    // ---- structure view
    void SetPosition(int32_t x, int32_t y);
    KvPoint GetPosition() const { return position_; }
    // RGB (red in the low byte) of wires and marks of a datatype.
    static uint32_t GetTypeColour(int32_t datatype, bool highlighted);
    bool IsShown();
    virtual CVisualOb* CreateView(int32_t view_kind);

    // ---- definition and owner
    // The definition at the pin index in the owner type's array, or null.
    const InterfaceObject* definition();
    // Feature pins carry their own fields instead of a definition.
    virtual bool uses_definition() const { return true; }
    bool is_inert() { return uses_definition() && definition() == nullptr; }
    CUG* owner() const { return owner_; }
    void set_owner(CUG* owner) { owner_ = owner; }
    int16_t pin_index() const { return index_; }
    bool hidden() const { return hidden_ != 0; }
    void set_hidden(bool hidden) { hidden_ = hidden ? 1 : 0; }
    generic_variable* bound_feature() const { return feature_.get(); }
    // The stored value text, whatever the bound feature holds.
    const std::string& stored_value_text() const { return value_; }

protected:
    // The name-change rule of pins with their own name: nothing when equal;
    // else stored, code 10, the owner's pins changed, the document modified,
    // and the partner renamed too.
    void rename(std::string& field, const std::string& text);
    void set_bound_feature(std::unique_ptr<generic_variable> feature);
    // Writes the value text into the bound feature (text, or a number for
    // datatypes 5 and 6).
    void push_to_bound_feature();

private:
    friend class CLine2;
    void link_wire(CLine2* wire);
    bool unlink_wire(CLine2* wire);

    uint8_t hidden_ = 0;
    KvPoint position_;
    int16_t index_ = 0;
    CUG* owner_ = nullptr;
    std::unique_ptr<generic_variable> feature_;
    std::string value_;
    std::vector<CLine2*> wires_;
    std::vector<CLine2*> end_of_;  // wires that name this pin as an end
};

// A pin with a name of its own (pin flag 0x4).
class CPlugNameable : public CPlug2 {
    KV_DECLARE_SERIAL(CPlugNameable)
public:
    CPlugNameable() = default;
    CPlugNameable(CUG* owner, int16_t pin_index, const std::string& value_text, const std::string& name);
    void Serialize(CArchive& ar) override;
    std::string GetName() override { return name_; }
    bool HasName(const std::string& name) override { return name_ == name; }
    void SetName(const std::string& name) override { rename(name_, name); }

private:
    std::string name_;
};

// Reads a pin reference that must be a CPlug2 (or null). A pin that is new
// here is held by the archive until its module claims it.
CArchive& operator>>(CArchive& ar, CPlug2*& pin);
