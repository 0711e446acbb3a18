/*
 * Turns incoming controller messages into normalised values for the controls of a container.
 * on_midi_data keeps what spans several messages: a 14-bit value for each controller below 32, and
 * the parameter number selected last. dispatch scales a value and hands it on together with the
 * RPN and NRPN numbers. open has to find the container first; without one, dispatch does nothing.
 */
#include "modules/midi/ug_midi_automator.h"

#include <algorithm>

#include "document/pin_types.h"
#include "engine/ug_container.h"
#include "modules/midi/midi14.h"

namespace {
// The largest value a plain 7-bit controller reaches, so that 127 becomes exactly 1.0.
constexpr int32_t kFullScale = 16256;  // 127 x 128
}

ug_midi_automator::ug_midi_automator() {
    set_flag(UGF_SORT_EARLY);
    set_sleep_routine();
}

void ug_midi_automator::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3,
                                       "MIDI Channel selection"));
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "0", "", 0,
                                       "Use this to automate the controls from a MIDI sequence"));
    pin_list_add(list, InterfaceObject(&out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0,
                                       "Sends MIDI controller messages when control is changed"));
    pin_list_add(list, InterfaceObject(&hidden_, "Hidden Output", DR_OUT, DT_MIDI, "0", "", 0x100,
                                       "Allows routing setup to position this ug correctly in sortorder"));
}

void ug_midi_automator::open() {
    ug_midi_device::open();
    controls_ = dynamic_cast<ug_container*>(program_owner());
    if (!controls_) controls_ = dynamic_cast<ug_container*>(get_container());
}

void ug_midi_automator::process_with_events(int n) {
    // Tested before the base class runs, so it judges the ring as it stood at the start of the
    // pass.
    if (midi_in_.is_empty()) set_sleep_routine();
    ug_midi_device::process_with_events(n);
}

void ug_midi_automator::on_midi_data(uint32_t time, uint32_t word) {
    if ((word & 0xF0u) != 0xB0u) return;
    const int32_t channel = static_cast<int32_t>(word & 0x0Fu);
    // channel_ counts from 0 like the low four bits of the status; -1 accepts every channel.
    if (channel_ != -1 && channel_ != channel) return;
    const int32_t d1 = static_cast<int32_t>((word >> 8) & 0xFFu);
    const int32_t d2 = static_cast<int32_t>((word >> 16) & 0xFFu);
    switch (d1) {
        // Selecting an NRPN cancels the RPN and the other way round, so a following data entry
        // belongs to one of them at most.
        case 98:
            midi14_set_lsb(nrpn_, d2);
            rpn_ = kNotSelected;
            return;
        case 99:
            midi14_set_msb(nrpn_, d2);
            rpn_ = kNotSelected;
            return;
        case 100:
            midi14_set_lsb(rpn_, d2);
            nrpn_ = kNotSelected;
            return;
        case 101:
            midi14_set_msb(rpn_, d2);
            nrpn_ = kNotSelected;
            return;
        default: break;
    }
    // Controller 7 at 100 followed by 39 at 64 gives 100 x 128 + 64 = 12864, sent on as controller
    // 7. Data entry, 6 and 38, takes this path too.
    if (d1 < 32) {
        midi14_set_msb(values_[d1], d2);
        dispatch(time, d1, values_[d1]);
    } else if (d1 < 64) {
        // The LSB reaches the controls of its MSB controller.
        midi14_set_lsb(values_[d1 - 32], d2);
        dispatch(time, d1 - 32, values_[d1 - 32]);
    } else if (d1 < 128) {
        dispatch(time, d1, d2 * 128);
    }
}

void ug_midi_automator::dispatch(uint32_t time, int32_t controller, int32_t value14) {
    if (!controls_) return;
    // A 14-bit value can reach 16383; what lies above full scale is cut to 1.0.
    const int32_t v = std::min(value14, kFullScale);
    // -1 travels as 65535, which no control's number matches.
    controls_->dispatch_midi_controller(time, controller, static_cast<uint16_t>(rpn_), static_cast<uint16_t>(nrpn_),
                                  static_cast<float>(v) / static_cast<float>(kFullScale));
}
