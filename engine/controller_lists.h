#pragma once
// The 128 controller lists of a container's engine object: the controls
// that listen to each MIDI controller number, in the order they were
// listed. The links live in the controls, so listing and moving a control
// on the audio thread allocates nothing.
#include <cstdint>

class ug_control;

class controller_lists {
public:
    static constexpr int kLists = 128;
    static constexpr int kDataEntry = 6;
    static constexpr int kNrpn = 99;
    static constexpr int kRpn = 101;
    static constexpr uint16_t kNoneSelected = 0xFFFF;  // -1 as it travels

    controller_lists() = default;
    ~controller_lists();  // the controls still listed are let go
    controller_lists(const controller_lists&) = delete;
    controller_lists& operator=(const controller_lists&) = delete;

    // The list a controller number belongs in: 99 (NRPN) and 101 (RPN)
    // under 6 (data entry), 0..127 under their number; -1 for none.
    static int list_for(int32_t controller);

    // Lists the control at the end of the list of its controller number
    // (a control that is listed already is moved); a number without a list
    // leaves it unlisted.
    void add_midi_control(ug_control* control);
    // Takes the control out of the list that holds it and lists it again
    // under its present number.
    void register_controller(ug_control* control);
    void remove(ug_control* control);

    // A controller event (parm1 controller, parm2 the value's bits) at
    // `time` for every control listed under `controller`; a control bound
    // to 99 gets it only when its NRPN number is `nrpn`, one bound to 101
    // only when it is `rpn` (unsigned 16-bit; kNoneSelected matches none).
    void dispatch(uint32_t time, int32_t controller, uint16_t rpn, uint16_t nrpn, float value) const;

    ug_control* first(int list) const;
    int count(int list) const;

private:
    ug_control* head_[kLists] = {};
    ug_control* tail_[kLists] = {};
};
