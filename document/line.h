#pragma once
// A wire from an output pin to an input pin (or a pin of a container's IO
// module). The container owns it among its children; each of the two pins
// lists it too.
#include <cstdint>
#include <string>
#include <vector>

#include "document/doc_ob.h"

class CPlug2;

class CLine2 : public CDocOb {
    KV_DECLARE_SERIAL(CLine2)
public:
    // No ends, type "Line" (used by the archive).
    CLine2();
    // Oriented: from = A unless A is an input or B an output; then the from
    // pin and the to pin add the wire.
    CLine2(CPlug2* a, CPlug2* b);
    // From an object of the older wire class: its two pin references as
    // they are stored; neither pin is told.
    static CLine2* FromOldWire(CPlug2* from, CPlug2* to);
    // From a line object of the oldest files: a wire from its first to its
    // second pin, listed by both (such files keep no wire lists in pins).
    static CLine2* FromLegacyLine(CPlug2* from, CPlug2* to);
    // Out of the container (code 16 there), then every pin that lists the
    // wire removes it (which may remove an auto-duplicating spare).
    ~CLine2() override;

    // From version 37 on the base fields (type "Line" when an older file
    // gives none), then the from and the to pin references.
    void Serialize(CArchive& ar) override;
    // A wire whose ends are missing or do not list it (exactly once each,
    // and no other pin lists it) is dropped: with a container it deletes
    // itself (Delete), so the caller must not touch it afterwards; without
    // one it lets go of every pin. Containers walk their children from the
    // end, so a child that goes does not disturb the walk.
    void AfterLoad() override;
    CVisualOb* CreateView(int32_t view_kind) override;
    KvRect GetRect(int32_t view_kind) override;
    // Stores the rectangle when it differs, for any view kind; sends nothing.
    void SetRect(int32_t view_kind, const KvRect& rect) override;
    std::string GetName() override { return "Line"; }
    void UpgradeAfterLoad(int32_t) override {}
    // The container is in the selection, or the modules of both ends are.
    bool IsInSelection() override;

    CPlug2* from() const { return from_; }
    CPlug2* to() const { return to_; }
    // The other end seen from `pin` (null when the pin is no end).
    CPlug2* FarEnd(const CPlug2* pin) const;
    bool highlighted() const { return highlighted_ != 0; }
    // Marks the wire as part of a feedback path: codes 35 and 36.
    void MarkAsFeedback();
    // The pin stops being an end, so that the wire does not call back.
    void ForgetEnd(CPlug2* pin);
    bool IsConsistent() const;

    // Wires read on this thread from files of version 36 or older, in
    // reading order (the pins of such files store no wire lists). The
    // document reader empties it before every read; a wire leaves it when it
    // is destroyed.
    static std::vector<CLine2*>& OldFileWires();

private:
    friend class CPlug2;
    void set_from(CPlug2* pin);
    void set_to(CPlug2* pin);
    void release_pins();

    CPlug2* from_ = nullptr;
    CPlug2* to_ = nullptr;
    int32_t highlighted_ = 0;
    KvRect rect_;
    std::vector<CPlug2*> listers_;  // pins whose wire lists hold this wire
};
