/*
 * Splits one signal into two outputs, each with its own gain made of a pan law and a volume
 * factor. Pin changes decide how the gains are obtained: computed once and stored while pan and
 * volume are static, or recomputed for each sample while either streams. The same handler sets the
 * state of both outputs and picks a routine that ends in sleep when the result is constant. The
 * curve tables are fetched on opening, before the handler or the sample loops can read through
 * them.
 */
#include "modules/dsp/ug_pan.h"

#include <cmath>

#include "document/pin_types.h"
#include "engine/lookup_table.h"
#include "modules/dsp/gain_curves.h"

// The order has to match the pin enum, and voice_signal_test also uses the numbers 0, 1 and 4
// directly.
void ug_pan::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Input", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL,
                                       "Audio signal input", &input_));
    pin_list_add(list, InterfaceObject(nullptr, "Pan", DR_IN, DT_FSAMPLE, "0", "5,-5,5,-5", IO_INPUT_MARK,
                                       "-5V = Left, +5V = Right", &pan_));
    pin_list_add(list, InterfaceObject(nullptr, "Left Out", DR_OUT, DT_FSAMPLE, "5", "", 0, "", &left_out_));
    pin_list_add(list, InterfaceObject(nullptr, "Right Out", DR_OUT, DT_FSAMPLE, "5", "", 0, "", &right_out_));
    pin_list_add(list, InterfaceObject(nullptr, "Volume", DR_IN, DT_FSAMPLE, "8", "", IO_INPUT_MARK,
                                       "Controls the Volume of the input signal. 10 V = original volume, 0 V = silence",
                                       &volume_));
    pin_list_add(list, InterfaceObject(&fade_law_, "Fade Law", DR_PARAMETER, DT_ENUM, "1",
                                       "Equal Intensity (0dB), Equal Power(+3dB), Sqr Root", 0,
                                       "Chooses different cross fade laws"));
}

// Equal Power plays the sine table, and the table from get_equal_power_curve serves Sqr Root.
// Equal Intensity gets that pointer as well but computes its gains linearly without reading it.
void ug_pan::select_law_curve() { law_curve_ = fade_law_ == FL_EQUAL_POWER ? sin_table_ : sqrt_table_; }

void ug_pan::open() {
    sqrt_table_ = get_equal_power_curve(this)->float_data();
    sin_table_ = get_sin_equal_power_curve(this)->float_data();
    db_table_ = get_db_curve(this)->float_data();
    select_law_curve();
    ug_base::open();
}

bool ug_pan::voice_signal_test() {
    const auto reached = [this](int pin) { return (get_plug(pin)->flags & PF_VOICE_REACHED) != 0; };
    return reached(0) && (reached(1) || reached(4));
}

float ug_pan::pan_volume_gain(float v) const {
    v = nan_to_zero(v);
    if (v <= 1.0f) return read_curve(db_table_, v);
    // Above 10 V each further volt adds 10 dB: v = 1.2, or 12 V, gives 10^1 = 10. At v = 1 the
    // formula gives 1.
    return static_cast<float>(std::pow(10.0, 5.0 * static_cast<double>(v) - 5.0));
}

void ug_pan::gains_from_position(float u) {
    // +2.5 V is u = 0.25, so a = 0.25 for the left and b = 0.75 for the right. Positions beyond 5
    // V either way stay at the end: u = 0.8 gives a = 0.
    const float a = clamp_unit(0.5f - nan_to_zero(u));
    const float b = 1.0f - a;
    if (fade_law_ == FL_EQUAL_INTENSITY) {
        left_gain_ = a;
        right_gain_ = b;
    } else {
        left_gain_ = read_curve(law_curve_, a);
        right_gain_ = read_curve(law_curve_, b);
    }
}

void ug_pan::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* changed = c->to;
    const UPlug* input = get_plug(PN_INPUT);
    const UPlug* pan = get_plug(PN_PAN);
    const UPlug* volume = get_plug(PN_VOLUME);
    const UPlug* law = get_plug(PN_FADE_LAW);
    if (changed == law) select_law_curve();
    // Gains are stored only when the changed pin is not streaming; this also catches the moment a
    // stream stops. gains_from_position overwrites both gains first, so the volume factor does not
    // build up over repeated changes.
    if ((changed == volume || changed == pan || changed == law) && state < ST_RUN) {
        gains_from_position(pan->get_value());
        const float g = pan_volume_gain(volume->get_value());
        left_gain_ *= g;
        right_gain_ *= g;
    }

    const int32_t s_input = input->get_state();
    const int32_t s_pan = pan->get_state();
    const int32_t s_volume = volume->get_state();
    // This first choice looks only at what streams; the tests on zero input and zero volume
    // further down may replace it.
    if (s_pan == ST_RUN || s_volume == ST_RUN) {
        if (fade_law_ == FL_EQUAL_INTENSITY)
            set_block_routine(&ug_pan::process_modulated_linear);
        else
            set_block_routine(&ug_pan::process_modulated);
    } else if (s_input == ST_RUN) {
        set_block_routine(&ug_pan::process_fixed_gains);
    } else {
        reset_static_countdown();
        set_block_routine(&ug_pan::process_static);
    }

    // The outputs take the highest of the three input states, which relies on ST_RUN ranking above
    // the static ones.
    int32_t d = s_input;
    if (s_pan > d) d = s_pan;
    if (s_volume > d) d = s_volume;
    // A static zero input gives silence even while pan or volume streams, so the state drops to
    // one-off and the branch below replaces the modulated routine with the static one.
    if (s_input < ST_RUN && input->get_value() == 0.0f) d = ST_ONE_OFF;
    // A static volume of zero, or NaN, silences the output even while the input or pan streams.
    if (s_volume < ST_RUN && nan_to_zero(volume->get_value()) == 0.0f) {
        reset_static_countdown();
        set_block_routine(&ug_pan::process_static);
        d = ST_ONE_OFF;
    } else if (d < ST_RUN) {
        reset_static_countdown();
        set_block_routine(&ug_pan::process_static);
    }
    get_plug(PN_LEFT_OUT)->set_pin_state(time, d);
    get_plug(PN_RIGHT_OUT)->set_pin_state(time, d);
}

void ug_pan::process_fixed_gains(int offset, int count) {
    const float* x = input_ + offset;
    const float l = left_gain_, r = right_gain_;
    float* left = left_out_ + offset;
    float* right = right_out_ + offset;
    for (int i = 0; i < count; ++i) {
        left[i] = l * x[i];
        right[i] = r * x[i];
    }
}

// Goes on writing the constant result until the countdown is used up, then hands over to the sleep
// routine. The handler resets the countdown each time it selects this routine.
void ug_pan::process_static(int offset, int count) {
    process_fixed_gains(offset, count);
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

void ug_pan::process_modulated(int offset, int count) {
    const float* x = input_ + offset;
    const float* u = pan_ + offset;
    const float* v = volume_ + offset;
    const float* curve = law_curve_;
    float* left = left_out_ + offset;
    float* right = right_out_ + offset;
    float l = left_gain_, r = right_gain_;
    for (int i = 0; i < count; ++i) {
        const float g = pan_volume_gain(v[i]);
        const float a = clamp_unit(0.5f - nan_to_zero(u[i]));
        l = read_curve(curve, a) * g;
        r = read_curve(curve, 1.0f - a) * g;
        left[i] = l * x[i];
        right[i] = r * x[i];
    }
    // Keeps the last gains, volume included, in the members the fixed-gain routines read.
    left_gain_ = l;
    right_gain_ = r;
}

// Equal Intensity needs no curve, and its two gains add up to g: a centred pan at full volume
// gives 0.5 on each side. The stored gains are left as they are, to be recomputed when a pan or
// volume stream stops.
void ug_pan::process_modulated_linear(int offset, int count) {
    const float* x = input_ + offset;
    const float* u = pan_ + offset;
    const float* v = volume_ + offset;
    float* left = left_out_ + offset;
    float* right = right_out_ + offset;
    for (int i = 0; i < count; ++i) {
        const float g = pan_volume_gain(v[i]);
        const float a = clamp_unit(0.5f - nan_to_zero(u[i]));
        left[i] = g * (a * x[i]);
        right[i] = g * ((1.0f - a) * x[i]);
    }
}
