#include "modules/dsp/ug_envelope.h"

#include <algorithm>

ug_envelope::ug_envelope() = default;

int ug_envelope::slot() const { return std::clamp(static_cast<int>(current_), 0, kMaxSegments - 1); }

float ug_envelope::segment_target(int s) const {
    return level_pin_[s] ? level_pin_[s]->get_value() : constant_level_[s];
}

void ug_envelope::start_segment() {
    const int s = slot();
    UPlug* level_pin = level_pin_[s];
    UPlug* rate_pin = rate_pin_[s];
    const bool level_streams = level_pin && level_pin->get_state() == ST_RUN;
    const bool overall_runs = overall_streams();
    int32_t out_state = ST_RUN;
    target_ = segment_target(s);
    select_block_routine();
    if (increment_ == 0.0f) {
        if (silenced_) {
            // After a fast release: hold 0, whatever the end level.
            target_ = level_;
            overall_ = overall_value();
            set_segment_routine(&ug_envelope_base::segment_static_output);
            reset_static_countdown();
            out_state = ST_ONE_OFF;
        } else if (level_streams) {
            level_samples_ = level_pin->get_buffer();
            set_segment_routine(&ug_envelope::segment_follow_level);
        } else if (overall_runs && is_sustain_segment(current_)) {
            set_segment_routine(&ug_envelope_base::segment_hold_modulated);
        } else {
            target_ = segment_target(s);
            overall_ = overall_value();
            level_ = target_;
            set_segment_routine(&ug_envelope_base::segment_static_output);
            reset_static_countdown();
            out_state = ST_ONE_OFF;
        }
    } else if (fast_release_ && !level_streams) {
        target_ = 0.0f;
        if (overall_runs)
            set_segment_routine(&ug_envelope_base::segment_ramp_modulated);
        else
            set_segment_routine(&ug_envelope_base::segment_ramp);
        begin_ramp(static_cast<double>(level_) * static_cast<double>(kFastReleaseFactor));
    } else if (level_streams) {
        level_samples_ = level_pin->get_buffer();
        rate_samples_ = rate_pin ? rate_pin->get_buffer() : nullptr;
        set_segment_routine(&ug_envelope::segment_rate_level_modulated);
    } else if (rate_pin && rate_pin->get_state() == ST_RUN) {
        rate_samples_ = rate_pin->get_buffer();
        set_segment_routine(&ug_envelope::segment_rate_modulated);
    } else {
        if (overall_runs)
            set_segment_routine(&ug_envelope_base::segment_ramp_modulated);
        else
            set_segment_routine(&ug_envelope_base::segment_ramp);
        const float rate = rate_pin ? rate_pin->get_value() : 0.0f;
        begin_ramp(envelope_rate_increment(rate, sample_rate_));
    }
    out_plug()->set_pin_state(own_clock_, out_state);
}

void ug_envelope::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* pin = c->to;
    if (pin == gate_plug()) {
        if (state == ST_RUN) {
            set_block_routine(&ug_envelope_base::envelope_gate_scan);
            return;
        }
        envelope_gate_edge(gate_value());
        if (get_block_routine() == static_cast<block_routine>(&ug_envelope_base::envelope_gate_scan)) start_segment();
        return;
    }
    if (increment_ == 0.0f && current_ >= end_segment()) return;  // idle at the end
    const int s = slot();
    if (pin == overall_plug() || pin == rate_pin_[s] || pin == level_pin_[s]) start_segment();
}

namespace {
// One sample of a ramp whose rate streams: moves the level toward the
// target; true once it reaches or passes it. A NaN anywhere counts as
// reached.
inline bool step_toward(float& level, float target, bool rising, float increment) {
    if (rising) {
        level += increment;
        return !(level < target);
    }
    level -= increment;
    return !(level > target);
}
}  // namespace

void ug_envelope::segment_rate_modulated(int offset, int count) {
    const float* rate = rate_samples_ + offset;
    const float* overall = overall_samples_ + offset;
    float* out = out_ + offset;
    const bool rising = target_ > level_;
    for (int k = 0; k < count; ++k) {
        const float inc = static_cast<float>(envelope_rate_increment(rate[k], sample_rate_));
        if (inc > 0.0f) increment_ = inc;  // keeps the ramp marker
        if (step_toward(level_, target_, rising, inc)) {
            level_ = target_;
            out[k] = target_ * overall[k];
            finish_at(k, count);
            return;
        }
        out[k] = overall[k] * level_;
    }
    own_clock_ += static_cast<uint32_t>(count);
}

void ug_envelope::segment_rate_level_modulated(int offset, int count) {
    const float* levels = level_samples_ + offset;
    const float* overall = overall_samples_ + offset;
    float* out = out_ + offset;
    const bool rising = levels[0] > level_;
    for (int k = 0; k < count; ++k) {
        const float r = rate_samples_ ? rate_samples_[offset + k] : 0.0f;
        const float inc = static_cast<float>(envelope_rate_increment(r, sample_rate_));
        if (inc > 0.0f) increment_ = inc;
        target_ = levels[k];
        if (step_toward(level_, target_, rising, inc)) {
            level_ = target_;
            out[k] = target_ * overall[k];
            finish_at(k, count);
            return;
        }
        out[k] = overall[k] * level_;
    }
    own_clock_ += static_cast<uint32_t>(count);
}

void ug_envelope::segment_follow_level(int offset, int count) {
    const float* levels = level_samples_ + offset;
    const float* overall = overall_samples_ + offset;
    float* out = out_ + offset;
    for (int k = 0; k < count; ++k) out[k] = levels[k] * overall[k];
    level_ = levels[count - 1];
    own_clock_ += static_cast<uint32_t>(count);
}
