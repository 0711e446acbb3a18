#pragma once
// Streaming sources the signal-module benchmarks feed their modules with.
#include <cmath>

#include "document/pin_definition.h"
#include "document/pin_types.h"
#include "engine/ug_base.h"

namespace bench_sources {

// Streams a slow vibrato around a value: a new value every sample.
class PitchSweep : public ug_base {
public:
    explicit PitchSweep(float centre, float depth = 0.002f) : centre_(centre), depth_(depth) {
        set_block_routine(&PitchSweep::render);
    }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        get_plug(0)->set_pin_state(own_clock(), ST_RUN);
    }
    void render(int offset, int count) {
        for (int i = 0; i < count; ++i) {
            out_[offset + i] = centre_ + depth_ * std::sin(phase_);
            phase_ += 0.0007f;
            if (phase_ > 6.2831853f) phase_ -= 6.2831853f;
        }
    }

private:
    float centre_;
    float depth_;
    float phase_ = 0.0f;
    float* out_ = nullptr;
};

// A logic clock: 5 V for `high` samples of every `period`, streaming.
class Square : public ug_base {
public:
    Square(int period, int high) : period_(period), high_(high) { set_block_routine(&Square::render); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        get_plug(0)->set_pin_state(own_clock(), ST_RUN);
    }
    void render(int offset, int count) {
        for (int i = 0; i < count; ++i) {
            out_[offset + i] = at_ < high_ ? 0.5f : 0.0f;
            if (++at_ >= period_) at_ = 0;
        }
    }

private:
    int period_;
    int high_;
    int at_ = 0;
    float* out_ = nullptr;
};

}  // namespace bench_sources
