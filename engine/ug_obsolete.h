#pragma once
// Module types old patches may contain that no longer run: each keeps the
// pins its type had, so such patches load, keep their wires and build, and
// tells the user once per build that the module is obsolete. Their outputs
// stay at their initial values.
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_obsolete : public ug_base {
public:
    static constexpr const char* kMessage = " This patch contains an obsolete module, it will be disabled";

    void open() override;

protected:
    // "MIDI In" gets no reader: one that never reads would hold back the
    // ring that feeds it.
    midi_output midi_out_;
};

// The retired "Button" (its document turns it into a slider).
class ug_obs_UPushButton : public ug_obsolete {
public:
    ug_base* create() override { return new ug_obs_UPushButton(); }
    void declare_pins(InterfaceObjectArray& list) override;

private:
    int16_t channel_ = -1;
    int16_t controller_id_ = 11;
    uint8_t ignore_program_change_ = 0;
    int16_t nrpn_ = 0;
    uint8_t toggle_ = 0;
};
