#include "modules/dsp/ug_envelope_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/container_services.h"
#include "modules/dsp/gate_runs.h"
#include "engine/engine_error.h"
#include "engine/note_source.h"

double envelope_rate_increment(float rate, double sample_rate) {
    const double v = 10.0 * static_cast<double>(rate);
    const double seconds = std::pow(2.0, (v * 12000.0 * 0.1 - 8000.0) / 1200.0);
    return 1.0 / (seconds * sample_rate);
}

int32_t envelope_ramp_length(double distance, double increment) {
    const double q = distance / increment;
    if (!std::isfinite(q) || q < 2.0) return 1;
    if (q >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(q);
}

ug_envelope_base::ug_envelope_base() { set_block_routine(&ug_envelope_base::process_gate_free); }

// ---- lifecycle ---------------------------------------------------------------

namespace {
int32_t pin_index(ug_base* u, const char* name) {
    UPlug* p = u->find_plug_by_name(name);
    if (!p) throw_engine_invalid_argument("envelope without its pins");
    return p->get_index();
}
}  // namespace

void ug_envelope_base::open() {
    ug_control::open();
    if (container_)
        if (note_source* ns = container_->voice_note_source(voice_index_)) ns->add_envelope(this);
    increment_ = 0.0f;
    current_ = static_cast<int16_t>(end_segment());
    signal_out_index_ = pin_index(this, "Signal Out");
    gate_index_ = pin_index(this, "Gate");
    overall_index_ = pin_index(this, "Overall Level");
    out_ = out_plug()->get_buffer();
    gate_samples_ = gate_plug()->get_buffer();
    overall_samples_ = overall_plug()->get_buffer();
    sample_rate_ = sample_rate();
    reset_static_countdown();
    start_segment();
}

void ug_envelope_base::resume() {
    ug_base::resume();
    level_ = 0.0f;
    increment_ = 0.0f;
    current_ = static_cast<int16_t>(end_segment());
    wake();
    start_segment();
}

void ug_envelope_base::handle_event(ug_event* e) {
    if (e->event_type == UET_FAST_RELEASE) {
        fast_release();
        return;
    }
    ug_control::handle_event(e);
}

// ---- segment decisions ----------------------------------------------------------

int ug_envelope_base::end_segment() const {
    const int last = segment_count_ > 0 ? segment_count_ - 1 : 0;
    return std::clamp(static_cast<int>(end_segment_), 0, last);
}

bool ug_envelope_base::is_sustain_segment(int s) const {
    return sustain_segment_ >= 0 && sustain_segment_ < segment_count_ && s == sustain_segment_;
}

bool ug_envelope_base::gate_streams() const { return gate_plug()->get_state() == ST_RUN; }
bool ug_envelope_base::overall_streams() const { return overall_plug()->get_state() == ST_RUN; }
float ug_envelope_base::gate_value() const { return gate_plug()->get_value(); }
float ug_envelope_base::overall_value() const { return overall_plug()->get_value(); }

void ug_envelope_base::select_block_routine() {
    if (gate_streams())
        set_block_routine(&ug_envelope_base::envelope_gate_scan);
    else
        set_block_routine(&ug_envelope_base::process_gate_free);
}

void ug_envelope_base::next_segment() {
    increment_ = 0.0f;
    if (current_ >= end_segment()) {
        // Idle at the end.
        if (fast_release_) {
            fast_release_ = false;
            silenced_ = true;
        }
    } else if (is_sustain_segment(current_) && gate_value() > 0.0f && !fast_release_) {
        // Sustain hold (a NaN gate counts as low, as at its edges).
    } else {
        ++current_;
        increment_ = 1.0f;
        if (!gate_streams()) set_block_routine(&ug_envelope_base::process_gate_free);
    }
    // Every path starts a segment, so a finished ramp never runs again.
    start_segment();
}

void ug_envelope_base::envelope_gate_edge(float gate) {
    const bool high = gate > 0.0f;
    if (high == gate_state_) return;
    gate_state_ = high;
    if (high) {
        if (!released_) return;
        fast_release_ = false;
        released_ = false;
        silenced_ = false;
        current_ = -1;
        next_segment();
        return;
    }
    if (released_) return;
    released_ = true;
    const int end = end_segment();
    if (!(is_sustain_segment(current_) && current_ < end)) current_ = static_cast<int16_t>(end - 1);
    next_segment();
}

void ug_envelope_base::fast_release() {
    released_ = true;
    const int end = end_segment();
    if (current_ < end || level_ != 0.0f) {
        current_ = static_cast<int16_t>(end - 1);
        fast_release_ = true;
        next_segment();
    }
}

void ug_envelope_base::begin_ramp(double increment) {
    const double distance = static_cast<double>(target_) - static_cast<double>(level_);
    increment = std::copysign(increment, distance);
    increment_ = static_cast<float>(increment);
    remaining_ = envelope_ramp_length(distance, increment);
    overall_ = overall_value();
    increment_x_overall_ = increment_ * overall_;
    level_x_overall_ = level_ * overall_;
}

// ---- block routines -------------------------------------------------------------

void ug_envelope_base::run_segments(int offset, int count) {
    const uint32_t end = own_clock_ + static_cast<uint32_t>(count);
    for (;;) {
        const int left = static_cast<int>(static_cast<int32_t>(end - own_clock_));
        if (left <= 0) return;
        (this->*segment_)(offset + count - left, left);
    }
}

void ug_envelope_base::finish_at(int k, int count) {
    own_clock_ += static_cast<uint32_t>(k + 1);
    if (k + 1 < count)
        next_segment();
    else
        set_segment_routine(&ug_envelope_base::segment_reached);
}

void ug_envelope_base::process_gate_free(int offset, int count) {
    const uint32_t start = own_clock_;
    run_segments(offset, count);
    own_clock_ = start;
}

void ug_envelope_base::envelope_gate_scan(int offset, int count) {
    const uint32_t start = own_clock_;
    const float* gate = gate_samples_ + offset;
    int pos = 0;
    while (pos < count) {
        const int k = gate_run_end(gate, pos, count, gate_state_);
        if (k > pos) run_segments(offset + pos, k - pos);
        if (k < count) envelope_gate_edge(gate[k]);
        pos = k;
    }
    own_clock_ = start;
}

// ---- segment routines -----------------------------------------------------------

void ug_envelope_base::segment_idle(int, int count) { own_clock_ += static_cast<uint32_t>(count); }

void ug_envelope_base::segment_static_output(int offset, int count) {
    const float y = overall_ * level_;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = y;
    own_clock_ += static_cast<uint32_t>(count);
    static_countdown_ -= count;
    if (static_countdown_ <= 0) {
        if (!gate_streams()) set_sleep_routine();
        set_segment_routine(&ug_envelope_base::segment_idle);
    }
}

void ug_envelope_base::segment_ramp(int offset, int count) {
    const int n = std::min(count, remaining_);
    if (n <= 0) {
        next_segment();
        return;
    }
    remaining_ -= n;
    level_ += increment_ * static_cast<float>(n);
    float* out = out_ + offset;
    const float step = increment_x_overall_;
    float y = level_x_overall_;
    for (int k = 0; k < n; ++k) {
        y += step;
        out[k] = y;
    }
    if (remaining_ == 0) {
        y = target_ * overall_;
        out[n - 1] = y;
        level_ = target_;
    }
    level_x_overall_ = y;
    own_clock_ += static_cast<uint32_t>(n);
}

void ug_envelope_base::segment_ramp_modulated(int offset, int count) {
    const int n = std::min(count, remaining_);
    if (n <= 0) {
        next_segment();
        return;
    }
    remaining_ -= n;
    float* out = out_ + offset;
    const float* overall = overall_samples_ + offset;
    const float step = increment_;
    float level = level_;
    for (int k = 0; k < n; ++k) {
        level += step;
        out[k] = level * overall[k];
    }
    if (remaining_ == 0) {
        level = target_;
        out[n - 1] = target_ * overall[n - 1];
    }
    level_ = level;
    own_clock_ += static_cast<uint32_t>(n);
}

void ug_envelope_base::segment_hold_modulated(int offset, int count) {
    float* out = out_ + offset;
    const float* overall = overall_samples_ + offset;
    const float level = level_;
    for (int k = 0; k < count; ++k) out[k] = overall[k] * level;
    own_clock_ += static_cast<uint32_t>(count);
}
