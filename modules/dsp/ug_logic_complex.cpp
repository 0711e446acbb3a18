/*
 * Turns level changes of the audio inputs into calls of the derived evaluate() and renders the
 * resulting output steps. on_plug_state_change() picks sample scanning while an input streams, or
 * else evaluates directly; both ways render through process_outputs(). Time travels in own_clock_:
 * set_output() stamps each step with it, so it must stand at the sample being evaluated.
 */
#include "modules/dsp/ug_logic_complex.h"

#include "document/pin_types.h"
#include "modules/dsp/schmitt_trigger.h"

ug_logic_complex::ug_logic_complex() { set_block_routine(&ug_logic_complex::process_outputs); }

void ug_logic_complex::count_audio_pins() {
    ug_base::count_audio_pins();
    inputs_.clear();
    outputs_.clear();
    // The index k of set_output() and input_rose() counts audio outputs or audio inputs alone, so
    // "B0" is output 0 whatever its pin number.
    for (UPlug* p : plugs_) {
        if (p->datatype != DT_FSAMPLE) continue;
        if (p->is_input()) {
            inputs_.push_back(p);
        } else {
            auto out = std::make_unique<smart_output>();
            out->init(smart_output::MODE_STEP, 4);
            out->attach(p);
            outputs_.push_back(std::move(out));
        }
    }
    levels_.assign(inputs_.size(), 0);
    samples_.assign(inputs_.size(), nullptr);
}

void ug_logic_complex::open() {
    zeros_.assign(static_cast<size_t>(sub_block_size()) + 8, 0.0f);
    ug_base::open();
}

void ug_logic_complex::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    wake();
    bool any_streams = false;
    for (const UPlug* p : inputs_) any_streams = any_streams || p->get_state() == ST_RUN;
    streaming_ = any_streams;
    if (any_streams) {
        set_block_routine(&ug_logic_complex::process);
    } else {
        set_block_routine(&ug_logic_complex::process_outputs);
        evaluate();
    }
}

void ug_logic_complex::set_output(int k, bool high) {
    if (k < 0 || k >= output_count()) return;
    outputs_[static_cast<size_t>(k)]->set_value(own_clock_, high ? kLogicHigh : kLogicLow);
}

bool ug_logic_complex::input_rose(int k, bool& level) {
    if (k < 0 || k >= static_cast<int>(inputs_.size())) return false;
    return schmitt_trigger_rose(inputs_[static_cast<size_t>(k)]->get_value(), level);
}

// Renders up to each change, then evaluates there: with 64 samples and changes at 10 and 30 the
// outputs render 0 to 9, 10 to 29 and 30 to 63.
void ug_logic_complex::process(int offset, int count) {
    const size_t n = inputs_.size();
    for (size_t k = 0; k < n; ++k) {
        const float* b = inputs_[k]->get_buffer();
        samples_[k] = b ? b : zeros_.data();
    }
    const float* const* in = samples_.data();
    uint8_t* levels = levels_.data();
    const uint32_t start = own_clock_;
    int rendered = 0;
    for (int i = 0; i < count; ++i) {
        bool changed = false;
        for (size_t k = 0; k < n; ++k) {
            bool level = levels[k] != 0;
            if (schmitt_trigger(in[k][offset + i], level)) {
                levels[k] = level ? 1 : 0;
                changed = true;
            }
        }
        if (!changed) continue;
        if (i > rendered) process_outputs(offset + rendered, i - rendered);
        rendered = i;
        own_clock_ = start + static_cast<uint32_t>(i);
        evaluate();
    }
    // The loop moved own_clock_, so the block's start time is put back.
    own_clock_ = start;
    if (count > rendered) process_outputs(offset + rendered, count - rendered);
}

void ug_logic_complex::process_outputs(int offset, int count) {
    bool done = true;
    for (auto& out : outputs_) out->render(offset, count, done);
    // A streaming input keeps the module awake even when the outputs have settled, because
    // process() must go on scanning for changes.
    if (done && !streaming_) set_sleep_routine();
}
