#pragma once
// Module types the system no longer runs, kept so that old patches load,
// keep their pins and wires, and build: each declares the pins its type
// had and, when opened, tells the user that the patch holds an obsolete
// module. None computes a signal; their outputs stay at 0. "Thrasher" (a
// test type) stays the same way.
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class ug_obsolete : public ug_base {
public:
    static constexpr const char* kMessage = " This patch contains an obsolete module, it will be disabled";

    // ug_base open, then the obsolete-module message.
    void open() override;

protected:
    midi_input midi_in_;
    midi_output midi_out_;
};

// "Switch": one input to four outputs, by "Choice".
class ug_obs_USwitch_v1 : public ug_obsolete {
public:
    ug_base* create() override { return new ug_obs_USwitch_v1(); }
    void declare_pins(InterfaceObjectArray& list) override;

private:
    int16_t choice_ = 0;
};

// "Switch2": four inputs to one output, by "Choice".
class ug_obs_USwitch2_v1 : public ug_obsolete {
public:
    ug_base* create() override { return new ug_obs_USwitch2_v1(); }
    void declare_pins(InterfaceObjectArray& list) override;

private:
    int16_t choice_ = 0;
};

// "Button": the retired push button. Its "MIDI In" keeps no reader: a
// reader that never reads would hold back the ring it is wired to.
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

// "Thrasher": a test type; its open seeds the process's standard
// generator from the clock.
class UThrasher : public ug_base {
public:
    ug_base* create() override { return new UThrasher(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;

private:
    double test_points_ = 20.0;
};
