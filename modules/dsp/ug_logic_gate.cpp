/*
 * Computes a gate function of several inputs and writes it as a two-level signal. process() looks
 * for the next sample that changes a stored level, fills the output up to it, updates the levels
 * and lets on_level_change() ask the derived evaluate(). levels_, states_ and samples_ run
 * parallel to inputs_, so count_audio_pins() rebuilds them together.
 */
#include "modules/dsp/ug_logic_gate.h"

#include <algorithm>

#include "document/pin_types.h"
#include "modules/dsp/schmitt_trigger.h"

ug_logic_gate::ug_logic_gate() { set_block_routine(&ug_logic_gate::process); }

void ug_logic_gate::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(nullptr, "Input", DR_IN, DT_FSAMPLE, "", "",
                                       IO_INPUT_MARK | IO_AUTODUPLICATE | IO_DYNAMIC, ""));
}

void ug_logic_gate::count_audio_pins() {
    ug_base::count_audio_pins();
    inputs_.clear();
    for (UPlug* p : plugs_)
        if (p->is_input() && p->datatype == DT_FSAMPLE) inputs_.push_back(p);
    levels_.assign(inputs_.size(), 0);
    states_.assign(inputs_.size(), ST_STOP);
    samples_.assign(inputs_.size(), nullptr);
    highest_state_ = ST_STOP;
    // This needs the cleared levels_: two low inputs give a high start for NAND and a low one for
    // AND.
    output_value_ = evaluate() ? kLogicHigh : kLogicLow;
}

void ug_logic_gate::open() {
    zeros_.assign(static_cast<size_t>(sub_block_size()) + 8, 0.0f);
    ug_base::open();
}

int ug_logic_gate::count_high() const {
    int n = 0;
    for (uint8_t l : levels_) n += l;
    return n;
}

void ug_logic_gate::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const auto it = std::find(inputs_.begin(), inputs_.end(), c->to);
    if (it == inputs_.end()) return;
    const size_t k = static_cast<size_t>(it - inputs_.begin());
    states_[k] = state;
    highest_state_ = ST_STOP;
    for (size_t i = 0; i < states_.size(); ++i) {
        // A one-off is a single event, so those of the other inputs lapse to ST_STOP;
        // highest_state_ then tells process() whether an input still runs.
        if (i != k && states_[i] == ST_ONE_OFF) states_[i] = ST_STOP;
        highest_state_ = std::max(highest_state_, states_[i]);
    }
    set_block_routine(&ug_logic_gate::process);
}

void ug_logic_gate::on_level_change(uint32_t time) {
    const float v = evaluate() ? kLogicHigh : kLogicLow;
    // A level change need not change the result, as when a second input of an OR goes high;
    // nothing is announced then.
    if (v == output_value_) return;
    output_value_ = v;
    get_plug(PN_OUTPUT)->set_pin_state(time, ST_ONE_OFF);
    reset_static_countdown();
    set_block_routine(&ug_logic_gate::process);
}

void ug_logic_gate::process(int offset, int count) {
    const size_t n = inputs_.size();
    for (size_t k = 0; k < n; ++k) {
        const float* b = inputs_[k]->get_buffer();
        samples_[k] = b ? b + offset : zeros_.data();
    }
    const float* const* in = samples_.data();
    uint8_t* levels = levels_.data();
    float* out = out_ + offset;
    const uint32_t start = own_clock_;
    int last_change = -1;
    int i = 0;
    while (i < count) {
        // The run of samples that changes no level is a block fill.
        int j = i;
        for (; j < count; ++j) {
            bool any = false;
            for (size_t k = 0; k < n; ++k) any = any || logic_level_would_change(in[k][j], levels[k] != 0);
            if (any) break;
        }
        std::fill(out + i, out + j, output_value_);
        if (j == count) break;
        // All inputs are updated before the gate is evaluated, so changes on the same sample make
        // at most one output step.
        for (size_t k = 0; k < n; ++k) {
            bool level = levels[k] != 0;
            schmitt_trigger(in[k][j], level);
            levels[k] = level ? 1 : 0;
        }
        on_level_change(start + static_cast<uint32_t>(j));
        last_change = j;
        out[j] = output_value_;
        i = j + 1;
    }
    if (highest_state_ < ST_RUN) {
        // The countdown is charged from the last level change on: a change at 10 in a call of 64
        // samples takes off 54.
        static_countdown_ -= last_change >= 0 ? count - last_change : count;
        if (static_countdown_ <= 0) set_sleep_routine();
    }
}
