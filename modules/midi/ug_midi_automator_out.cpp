/*
 * Sends a control's new value as controller messages. send_controller drops a change nobody can
 * receive, puts its time in order, limits the value and sends a parameter number ahead of its
 * data. send_cc packs each 14-bit value into one or two words for the output ring. last_send_
 * carries over between calls so that the stamps never run backwards.
 */
#include "modules/midi/ug_midi_automator_out.h"

#include <cmath>

#include "document/pin_types.h"
#include "modules/midi/ug_midi_automator.h"

namespace {
// These are the upper halves of their pairs; send_cc finds the lower half one number below.
constexpr int32_t kNrpn = 99;
constexpr int32_t kRpn = 101;
constexpr int32_t kDataEntry = 6;
constexpr float kFullScale = 16256.0f;  // 127 x 128
}  // namespace

ug_midi_automator_out::ug_midi_automator_out() { set_sleep_routine(); }

void ug_midi_automator_out::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "0",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3,
                                       "MIDI Channel selection"));
    pin_list_add(list, InterfaceObject(&hidden_in_, "Hidden Input", DR_IN, DT_MIDI, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(&out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(&hidden_out_, "Hidden Output", DR_OUT, DT_MIDI, "0", "", 0x100, ""));
}

void ug_midi_automator_out::send_controller(uint32_t time, int32_t controller, int32_t parameter, float value) {
    if (controller < 0 || !has_flag(UGF_OPEN) || plug_count() <= PN_MIDI_OUT) return;
    UPlug* out = get_plug(PN_MIDI_OUT);
    if (!out->is_connected()) return;
    wake();
    // A change stamped before the last send (or before this pass) goes out
    // then: the ring's readers see its messages in time order, and none is lost.
    if (static_cast<int32_t>(time - last_send_) < 0) time = last_send_;
    if (static_cast<int32_t>(time - own_clock()) < 0) time = own_clock();
    last_send_ = time;
    if (controller == kNrpn || controller == kRpn) {
        // The receiver must know the parameter before its value arrives. Parameter 300 goes out as
        // 2 and 44, then the value follows as controllers 6 and 38.
        send_cc(time, controller, parameter);
        controller = kDataEntry;
    }
    // A value outside 0 to 1, or not a number, is limited first.
    const float x = std::isnan(value) ? 0.0f : std::fmin(std::fmax(value, 0.0f), 1.0f);
    // 0.5 becomes 8128, sent as 63 and 64; 1.0 becomes 16256, sent as 127 and 0.
    send_cc(time, controller, static_cast<int32_t>(x * kFullScale + 0.5f));
    out->set_pin_state(own_clock(), ST_ONE_OFF);
    out->wake_downstream();
}

void ug_midi_automator_out::send_cc(uint32_t time, int32_t controller, int32_t value14) {
    // The channel is the automator's, not channel_. With no automator, or one set to all channels,
    // messages go out on the first channel.
    const int32_t ch = automator_ && automator_->channel() >= 0 ? automator_->channel() & 0x0F : 0;
    const auto status = static_cast<uint8_t>(0xB0 | ch);
    out_.push({time, 0, midi_word(status, static_cast<uint8_t>(controller & 0x7F),
                                  static_cast<uint8_t>((value14 >> 7) & 0x7F))});
    int32_t partner = -1;
    if (controller < 32)
        partner = controller + 32;
    else if (controller == kNrpn || controller == kRpn)
        partner = controller - 1;
    if (partner >= 0)
        out_.push({time, 0, midi_word(status, static_cast<uint8_t>(partner), static_cast<uint8_t>(value14 & 0x7F))});
}
