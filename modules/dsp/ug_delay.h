#pragma once
// "Delay" and "Delay2": a circular delay line with feedback and a read
// position moved by "Modulation" ("Delay": longest delay at +5 V, none at
// -5 V; "Delay2": longest at 10 V, none at 0 V), optionally read between
// two neighbouring samples. When the input stops streaming the echoes play
// out and the module sleeps after one line length of silent output.
//
// The line is allocated once, at the first opening, at its largest size
// (10 s); a "Delay Time (secs)" change on the audio thread only changes the
// part in use and clears it. The allocation is zero-filled by the system,
// so only the part in use is ever touched.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/ug_base.h"

class ug_delay : public ug_base {
public:
    enum pin : int {
        PN_SIGNAL_IN = 0,
        PN_MODULATION = 1,
        PN_SIGNAL_OUT = 2,
        PN_DELAY_TIME = 3,
        PN_INTERPOLATE = 4,
        PN_FEEDBACK = 5,
    };
    static constexpr float kMaxSeconds = 10.0f;

    ug_delay();
    ug_base* create() override { return new ug_delay(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // The line length from the delay time (clamped to 0 .. 10 s, NaN as 0),
    // 1 .. 10 x fs samples; the line is cleared.
    void allocate_buffer();
    // Read offset and fraction from a modulation value (engine units).
    void set_read_offset(float m);

    // The eight block routines.
    template <bool Interpolate, bool ModulationStreams, bool FeedbackStreams>
    void process(int offset, int count);
    // Runs the chosen routine; after one line length of silent output the
    // module sleeps.
    void process_silence_countdown(int offset, int count);

    int32_t length() const { return length_; }
    int32_t read_offset() const { return read_offset_; }
    float fraction() const { return fraction_; }
    int32_t capacity() const { return capacity_; }
    const float* line() const { return line_.get(); }

protected:
    // The pins of both types; they differ in the modulation range and the
    // default delay time.
    void declare_delay_pins(InterfaceObjectArray& list, const char* mod_default, const char* mod_range,
                            const char* mod_help, const char* time_default);

    float delay_time_ = 0.0f;
    float base_offset_ = 0.5f;

private:
    struct free_line {
        void operator()(float* p) const { std::free(p); }
    };
    block_routine chosen_routine() const;

    uint8_t interpolate_ = 0;
    float fraction_ = 0.0f;
    int32_t write_index_ = 0;
    int32_t length_ = 1;
    std::unique_ptr<float, free_line> line_;
    int32_t capacity_ = 0;
    float* in_ = nullptr;
    float* out_ = nullptr;
    float* modulation_ = nullptr;
    float* feedback_samples_ = nullptr;
    int32_t read_offset_ = 1;
    float feedback_ = 0.0f;
    block_routine inner_ = nullptr;
    float last_output_ = 0.0f;
};

class ug_delay2 : public ug_delay {
public:
    ug_delay2();
    ug_base* create() override { return new ug_delay2(); }
    void declare_pins(InterfaceObjectArray& list) override;
};
