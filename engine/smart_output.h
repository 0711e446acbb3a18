#pragma once
// An audio output driven by stepped values: a new value is stepped in at
// its sample or glided to along a straight or S-shaped curve, and the
// output's stream state follows.
#include <cstdint>

class UPlug;

class smart_output {
public:
    enum mode_type : int32_t { MODE_STEP = 0, MODE_LINEAR = 1, MODE_S_CURVE = 2 };

    smart_output() = default;
    smart_output(const smart_output&) = delete;
    smart_output& operator=(const smart_output&) = delete;

    void init(int32_t mode, int32_t default_ramp_length);
    void attach(UPlug* pin);
    void set_value(uint32_t time, float v) { set_value_over(time, v, default_ramp_length_); }
    void set_value_over(uint32_t time, float v, int32_t n);
    // Writes one piece of a block routine; clears `done` while the output
    // is still ramping or counting down.
    void render(int offset, int count, bool& done);
    void restart_countdown();

    float value() const { return value_; }
    bool is_ramping() const { return ramp_ != nullptr; }
    int32_t countdown() const { return countdown_; }
    UPlug* pin() const { return pin_; }

private:
    struct ramp_record {
        float step;
        float first_difference;
        float second_difference;
        float current;
        int32_t remaining;   // samples left after the next one
        float* value_address;
        float target;
        UPlug* pin;
    };

    void start_glide(uint32_t time, float v, int32_t n, bool s_curve);
    // Returns true when the glide finished inside this piece.
    bool render_ramp(float* block, int offset, int count);
    int sub_block_size() const;

    float value_ = 0.0f;
    ramp_record* ramp_ = nullptr;  // points at ramp_storage_ while gliding
    UPlug* pin_ = nullptr;
    int32_t default_ramp_length_ = 0;
    int32_t mode_ = MODE_STEP;
    int32_t countdown_ = 0;
    ramp_record ramp_storage_{};
};
