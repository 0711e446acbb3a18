#include "modules/dsp/ug_cross_fade.h"

#include "document/pin_types.h"
#include "modules/dsp/gain_curves.h"

void ug_cross_fade::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Input A", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &input_));
    pin_list_add(list, InterfaceObject(nullptr, "Input B", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &input_b_));
    pin_list_add(list, InterfaceObject(nullptr, "Mix", DR_IN, DT_FSAMPLE, "0", "5,-5,5,-5", IO_INPUT_MARK,
                                       "Varies the mix from +5V - Input A, to -5V - Input B", &pan_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "5", "", 0, "", &left_out_));
    pin_list_add(list, InterfaceObject(&fade_law_, "Fade Law", DR_PARAMETER, DT_ENUM, "1",
                                       "Equal Intensity (0dB), Equal Power(+3dB), Sqr Root", 0,
                                       "Chooses different cross fade laws"));
}

void ug_cross_fade::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* changed = c->to;
    const UPlug* mix = get_plug(PN_MIX);
    const UPlug* law = get_plug(PN_FADE_LAW);
    if (changed == law) select_law_curve();
    if ((changed == mix || changed == law) && state < ST_RUN) gains_from_position(mix->get_value());

    const int32_t s_a = get_plug(PN_INPUT_A)->get_state();
    const int32_t s_b = get_plug(PN_INPUT_B)->get_state();
    int32_t d = s_a > s_b ? s_a : s_b;
    if (mix->get_state() == ST_RUN) {
        if (fade_law_ == FL_EQUAL_INTENSITY)
            set_block_routine(&ug_cross_fade::process_modulated_linear);
        else
            set_block_routine(&ug_cross_fade::process_modulated);
        d = ST_RUN;
    } else if (d == ST_RUN) {
        set_block_routine(&ug_cross_fade::process_fixed_gains);
    } else {
        reset_static_countdown();
        set_block_routine(&ug_cross_fade::process_static);
    }
    get_plug(PN_SIGNAL_OUT)->set_pin_state(time, d);
}

void ug_cross_fade::process_fixed_gains(int offset, int count) {
    const float* a = input_ + offset;
    const float* b = input_b_ + offset;
    const float gb = left_gain_, ga = right_gain_;
    float* out = left_out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = b[i] * gb + a[i] * ga;
}

void ug_cross_fade::process_static(int offset, int count) {
    process_fixed_gains(offset, count);
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

void ug_cross_fade::process_modulated(int offset, int count) {
    const float* a = input_ + offset;
    const float* b = input_b_ + offset;
    const float* u = pan_ + offset;
    const float* curve = law_curve_;
    float* out = left_out_ + offset;
    float gb = left_gain_, ga = right_gain_;
    for (int i = 0; i < count; ++i) {
        const float m = clamp_unit(0.5f - nan_to_zero(u[i]));
        gb = read_curve(curve, m);
        ga = read_curve(curve, 1.0f - m);
        out[i] = ga * a[i] + gb * b[i];
    }
    left_gain_ = gb;
    right_gain_ = ga;
}

void ug_cross_fade::process_modulated_linear(int offset, int count) {
    const float* a = input_ + offset;
    const float* b = input_b_ + offset;
    const float* u = pan_ + offset;
    float* out = left_out_ + offset;
    for (int i = 0; i < count; ++i) {
        const float m = clamp_unit(0.5f - nan_to_zero(u[i]));
        out[i] = (1.0f - m) * a[i] + m * b[i];
    }
}
