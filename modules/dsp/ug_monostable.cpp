/*
 * Scans the input for logic level changes and holds the output constant between them.
 * trigger_check starts a pulse and fixes its end time; end_pulse is reached from process or from a
 * timed call, whichever comes first. Both stamp the output change with own_clock_, so process
 * moves that clock to the exact sample before calling them and puts it back before returning.
 */
#include "modules/dsp/ug_monostable.h"

#include <algorithm>

#include "document/pin_types.h"
#include "modules/dsp/schmitt_trigger.h"

ug_monostable::ug_monostable() { set_block_routine(&ug_monostable::process); }

void ug_monostable::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_INPUT_MARK, "", &in_));
    pin_list_add(list,
                 InterfaceObject(nullptr, "Pulse Length", DR_IN, DT_FSAMPLE, "0.1", "", IO_INPUT_MARK, "10 Volt = 1 Second"));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
}

void ug_monostable::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    // Comes before the plug test, so a change on any plug wakes the module.
    wake();
    if (c->to != get_plug(PN_SIGNAL_IN)) return;
    input_state_ = state;
    // A running input is examined sample by sample in process; a static one has a single new
    // value, checked here at once.
    if (state == ST_RUN)
        set_block_routine(&ug_monostable::process);
    else
        trigger_check(get_plug(PN_SIGNAL_IN)->get_value());
}

void ug_monostable::trigger_check(float value) {
    // The level test comes first so that level_ keeps following the input during a pulse; the
    // output test then discards that edge.
    if (!schmitt_trigger_rose(value, level_) || output_ != 0.0f) return;
    output_ = kLogicHigh;
    set_block_routine(&ug_monostable::process);
    reset_static_countdown();
    get_plug(PN_SIGNAL_OUT)->set_pin_state(own_clock_, ST_ONE_OFF);
    // Samples, at least 1; NaN gives 1 and huge lengths stop at the limit.
    double length = static_cast<double>(get_plug(PN_PULSE_LENGTH)->get_value()) * sample_rate();
    if (!(length >= 1.0)) length = 1.0;
    length = std::min(length, static_cast<double>(kMaxPulse));
    // A value of 0.1 at 48 kHz gives 4800 samples. The sum may wrap past 2^32.
    pulse_end_ = own_clock_ + static_cast<uint32_t>(length);
    pulse_running_ = true;
    if (length > sub_block_size()) schedule_callback(pulse_end_, &ug_monostable::end_pulse);
}

void ug_monostable::end_pulse() {
    // A pulse that the block routine ended already leaves its timed call
    // nothing to do.
    if (!pulse_running_) return;
    pulse_running_ = false;
    output_ = kLogicLow;
    set_block_routine(&ug_monostable::process);
    reset_static_countdown();
    get_plug(PN_SIGNAL_OUT)->set_pin_state(own_clock_, ST_ONE_OFF);
}

void ug_monostable::process(int offset, int count) {
    const uint32_t start = own_clock_;
    const float* in = in_ + offset;
    float* out = out_ + offset;
    int i = 0;
    while (i < count) {
        int limit = count;
        if (pulse_running_) {
            // The signed difference survives that wrap: an end of 5 seen from 0xFFFFFFFB is 10
            // samples away.
            const int32_t to_end = static_cast<int32_t>(pulse_end_ - (start + static_cast<uint32_t>(i)));
            if (to_end <= 0) {
                own_clock_ = start + static_cast<uint32_t>(i);
                end_pulse();
                continue;
            }
            // With i at 20 and 10 samples to go, filling stops at 30 and the next round ends the
            // pulse there.
            if (to_end < count - i) limit = i + to_end;
        }
        const float v = output_;
        int j = i;
        while (j < limit && !logic_level_would_change(in[j], level_)) out[j++] = v;
        if (input_state_ < ST_RUN) {
            static_countdown_ -= j - i;
            if (static_countdown_ <= 0) set_sleep_routine();
        }
        i = j;
        // Stopping short of the limit means a level change at j. That sample is not written yet;
        // the next round writes it with the new output.
        if (j < limit) {
            own_clock_ = start + static_cast<uint32_t>(j);
            trigger_check(in[j]);
        }
    }
    own_clock_ = start;
    // A pulse that ends at the end of this call ends now.
    if (pulse_running_ && static_cast<int32_t>(pulse_end_ - (start + static_cast<uint32_t>(count))) <= 0) {
        own_clock_ = start + static_cast<uint32_t>(count);
        end_pulse();
        own_clock_ = start;
    }
}
