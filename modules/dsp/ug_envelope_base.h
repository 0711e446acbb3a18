#pragma once
// The linear segment engine shared by the envelopes: each segment ramps the
// level from where it is to the segment's target; the sustain segment holds
// its target while the gate is high; the end segment is the last one played.
// Blocks are split at gate edges and segment ends, so timing is exact to the
// sample; a constant output is written for one static countdown, then the
// module sleeps (unless the gate streams).
//
// Segment routines produce the samples of the current segment and report
// what they consumed by advancing the own clock; the block routines put the
// clock back when the block is done.
#include <cstdint>

#include "engine/ug_base.h"

// Level change per sample of a full 0 to 10 V ramp at rate r (engine units):
// the ramp takes 2^(10 r - 20/3) seconds.
double envelope_rate_increment(float rate, double sample_rate);

// Samples of a ramp over `distance` at `increment` (same sign), truncated;
// a non-finite quotient or one below 2 gives 1.
int32_t envelope_ramp_length(double distance, double increment);

class ug_envelope_base : public ug_base {
public:
    using segment_routine = void (ug_envelope_base::*)(int offset, int count);
    // Fast release: the level falls by this share of itself per sample, so
    // the release lasts 14 samples and its last sample is 0.
    static constexpr float kFastReleaseFactor = 0.06666667f;
    static constexpr int kMaxSegments = 8;

    ug_envelope_base();

    void handle_event(ug_event* e) override;
    void resume() override;
    void open() override;

    // Sets increment, length, target and segment routine of the current
    // segment and announces the output state.
    virtual void start_segment() = 0;
    // Advances to the next segment (or stays at a sustain hold or the end)
    // and starts it.
    virtual void next_segment();

    void envelope_gate_edge(float gate);
    // Event type 9: jump to the end segment and fade it to 0 fast.
    void fast_release();

    // Block routines.
    void process_gate_free(int offset, int count);
    void envelope_gate_scan(int offset, int count);

    // Segment routines.
    void segment_idle(int offset, int count);
    void segment_static_output(int offset, int count);
    void segment_ramp(int offset, int count);
    void segment_ramp_modulated(int offset, int count);
    void segment_hold_modulated(int offset, int count);
    // A segment that reached its target on the last sample of a block: the
    // next one starts with the next block, where the inputs can be read.
    void segment_reached(int offset, int count) { next_segment(); }

    // The end segment clamped to 0 .. segment count - 1.
    int end_segment() const;
    // False for every s when the sustain value lies outside the segments
    // (no sustain).
    bool is_sustain_segment(int s) const;

    int current_segment() const { return current_; }
    float level() const { return level_; }
    float increment() const { return increment_; }
    int32_t remaining() const { return remaining_; }
    float target() const { return target_; }
    bool released() const { return released_; }
    bool fast_releasing() const { return fast_release_; }
    bool gate_state() const { return gate_state_; }
    segment_routine get_segment_routine() const { return segment_; }

protected:
    template <class T>
    void set_segment_routine(void (T::*r)(int, int)) {
        segment_ = static_cast<segment_routine>(r);
    }
    // After the sample at which a streaming ramp reached its target (k of
    // count): the next segment starts at the following sample.
    void finish_at(int k, int count);
    // Runs the segment routines over `count` samples from `offset`.
    void run_segments(int offset, int count);
    // envelope_gate_scan while the gate streams, else process_gate_free.
    void select_block_routine();
    bool gate_streams() const;
    bool overall_streams() const;
    float gate_value() const;
    float overall_value() const;
    UPlug* gate_plug() const { return get_plug(gate_index_); }
    UPlug* overall_plug() const { return get_plug(overall_index_); }
    UPlug* out_plug() const { return get_plug(signal_out_index_); }
    // Ramp from the present level to target_ at |increment| per sample:
    // sign, length, the present overall value and the products.
    void begin_ramp(double increment);

    int16_t sustain_segment_ = -1;
    int16_t end_segment_ = 0;
    int16_t current_ = 7;
    int16_t segment_count_ = kMaxSegments;
    int32_t remaining_ = 0;
    float increment_ = 0.0f;  // 0: hold or idle; 1.0 marks a ramp to start
    float level_ = 0.0f;
    float increment_x_overall_ = 0.0f;
    float level_x_overall_ = 0.0f;
    int32_t signal_out_index_ = 0;
    int32_t gate_index_ = 0;
    int32_t overall_index_ = 0;
    segment_routine segment_ = &ug_envelope_base::segment_idle;
    bool gate_state_ = false;
    float overall_ = 0.0f;
    float target_ = 0.0f;
    bool released_ = true;
    bool fast_release_ = false;
    // After a fast release has reached 0: the idle envelope stays at 0
    // until the gate rises again.
    bool silenced_ = false;
    double sample_rate_ = 44100.0;
    float* out_ = nullptr;
    float* overall_samples_ = nullptr;
    float* gate_samples_ = nullptr;
};
