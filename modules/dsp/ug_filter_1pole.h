#pragma once
// "1 Pole LP" and "1 Pole HP": a one-pole low-pass, y = x + a (y - x), with
// its high-pass x - y. The coefficient comes from "Pitch" per the cutoff
// convention (the shared table "1 pole l" on the 1 V/octave path). With its
// signal input static the filter settles: a check once a second while the
// signal streams, at once after any other input change; a settled filter
// holds its input ("LP") or 0 ("HP"), announces ST_STOP after one static
// countdown and sleeps.
#include <cstdint>

#include "engine/ug_base.h"
#include "modules/dsp/filter_timer.h"

class ug_filter_1pole : public ug_base {
public:
    enum pin : int {
        PN_SIGNAL = 0,
        PN_PITCH = 1,
        PN_OUTPUT = 2,
        PN_FREQ_SCALE = 3,
    };

    ug_filter_1pole() = default;
    ug_base* create() override { return new ug_filter_1pole(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void handle_event(ug_event* e) override;

    // a from a pitch value (signal units).
    void one_pole_coefficient(float p);

    void process_lp(int offset, int count);
    void process_hp(int offset, int count);
    void process_lp_modulated(int offset, int count);
    void process_hp_modulated(int offset, int count);
    void process_settled(int offset, int count);

    void preset_state_from_input();
    void settle_check();

    float state() const { return y_; }
    float coefficient() const { return a_; }
    bool settled() const { return settled_; }
    bool low_pass() const { return low_pass_; }
    // The coefficient a for pitch p at this unit's rate and scale.
    float coefficient_for(float p) const;

protected:
    int16_t freq_scale_ = 0;
    bool low_pass_ = true;

private:
    enum timed_call : int32_t { TC_PRESET = 0, TC_SETTLE_CHECK = 1 };
    block_routine modulated_routine() const;
    block_routine static_routine() const;

    float y_ = 0.0f;
    float a_ = 0.0f;
    float rate_ = 44100.0f;
    const float* table_ = nullptr;
    float* signal_ = nullptr;
    float* pitch_ = nullptr;
    float* out_ = nullptr;
    bool settled_ = true;
    filter_timer timer_{this};
};

class ug_filter_1pole_hp : public ug_filter_1pole {
public:
    ug_filter_1pole_hp() { low_pass_ = false; }
    ug_base* create() override { return new ug_filter_1pole_hp(); }
};

constexpr const char* kOnePoleTableName = "1 pole l";
// Entry i of "1 pole l": exp(-2 pi min(f_i, 0.495 fs) / fs).
double one_pole_table_entry(int i, double sample_rate);
