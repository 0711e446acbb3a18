#pragma once
// Base of every module whose value a panel control, a host parameter or a
// MIDI controller sets: its MIDI controller and NRPN numbers, its place in
// its program owner's controller lists, program changes, and the
// operations that set, read and show a normalised value (0 to 1). The base
// produces no signal; derived modules implement the value operations.
#include <cstdint>
#include <string>

#include "engine/control_unit_face.h"
#include "engine/control_values.h"
#include "engine/ug_base.h"

class controller_lists;
class ug_container_services;

class ug_control : public ug_base, public control_unit_face {
public:
    enum pin : int {
        PN_MIDI_CHANNEL = 0,
        PN_MIDI_IN = 1,
        PN_MIDI_OUT = 2,
        PN_CONTROLLER_ID = 3,
        PN_IGNORE_PROGRAM_CHANGE = 4,
        PN_NRPN = 5,
    };

    ug_control();
    ~ug_control() override;

    void declare_pins(InterfaceObjectArray& list) override;
    // ug_base open, then listed with the program owner's controllers.
    void open() override;
    void handle_event(ug_event* e) override;
    // Code 1: the document value of program `value` changed (recalled with
    // transmit, then sent on as a controller); code 2: program `value`
    // recalled without transmit.
    void on_gui_message(int32_t code, int32_t value) override;
    // A new "MIDI Controller ID" moves the control to its list at once.
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    // The program-change hook: program_change.
    void on_program_change(int32_t channel, int32_t program) override { program_change(channel, program); }

    virtual int16_t get_controller_id() { return controller_id_; }
    virtual int16_t get_nrpn() { return nrpn_; }
    // Makes the value stored for the program (-1: the current one) the
    // output; transmit: the change came from the user.
    virtual void recall_value(int32_t program, bool transmit) {}
    // From a host parameter or a MIDI controller; true when the value changed.
    virtual bool set_normalised(float value) { return false; }
    // Audio thread: a host parameter's value, taken at the master's clock by
    // set_normalised. The document gets the host's value from the host, so
    // the unit asks for no refresh (a refresh would write the unit's value
    // back over a state the host loads meanwhile).
    void queue_host_value(float value);
    std::string value_text() override { return std::string(); }
    virtual float get_normalised() { return 0.0f; }
    // Kept by voice 0's unit; its clones read the same tables.
    void take_values(std::unique_ptr<const control_value_table> table) override;
    const control_values& values() const;

    // Nothing while "Ignore Program Change" is set; else the program's value
    // is recalled and sent on as a controller.
    void program_change(int32_t ignored, int32_t program);
    bool ignores_program_change() const { return ignore_program_change_ != 0; }

    // Listed again with the program owner's controller lists.
    void register_controller();
    // The program owner's "MIDI Automator" sends the value on (when it has
    // one and MIDI automation is on).
    void transmit_controller();

protected:
    // After a change of the value: a GUI refresh, unless the change is a
    // host's value.
    void request_value_refresh();

    int16_t controller_id_ = -1;
    int16_t nrpn_ = 0;
    uint8_t ignore_program_change_ = 0;
    int16_t midi_channel_ = -1;  // "MIDI Channel": stored, not read

private:
    friend class controller_lists;
    ug_container_services* owner_services() const;

    control_values values_;
    controller_lists* lists_ = nullptr;  // the lists that hold this control
    int list_ = -1;
    bool taking_host_value_ = false;
    ug_control* prev_listed_ = nullptr;
    ug_control* next_listed_ = nullptr;
};

// x limited to 0..1 (NaN gives 0).
float clamp_normalised(float x);
// (v - lo) / (hi - lo) limited to 0..1; 0 for equal bounds and for NaN.
float normalised_in_range(float v, float lo, float hi);
// lo + (hi - lo) x, x limited to 0..1: the value a normalised x sets, in
// the document and in the engine alike (so both hold the same number).
double value_in_range(double lo, double hi, float x);
