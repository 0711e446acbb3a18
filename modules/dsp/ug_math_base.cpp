/*
 * Combines two audio inputs into one output, with a separate loop for each mix of streaming and
 * static inputs. on_plug_state_change() picks the routine and passes a state on to the output;
 * derived classes supply the arithmetic in three process functions that must agree on the result.
 * For a static output, compute_static() takes one sample from that arithmetic and process_static()
 * repeats it until the countdown ends in sleep.
 */
#include "modules/dsp/ug_math_base.h"

#include "document/pin_types.h"

void ug_math_base::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Input 1", DR_IN, DT_FSAMPLE, "8", "", input1_flags(), input1_help(), &in1_));
    pin_list_add(list, InterfaceObject(nullptr, "Input 2", DR_IN, DT_FSAMPLE, "8", "", input2_flags(), "", &in2_));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
}

void ug_math_base::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    UPlug* in1 = get_plug(0);
    UPlug* in2 = get_plug(1);
    const int32_t s1 = in1->get_state();
    const int32_t s2 = in2->get_state();
    int32_t d = s1 > s2 ? s1 : s2;
    if (zero_decides_) {
        // A static 0 on input 1 replaces even a running state with ST_ONE_OFF, so the static
        // branch below is taken while input 2 streams.
        if (s1 < ST_RUN && in1->get_value() == 0.0f) d = ST_ONE_OFF;
        if (s2 < ST_RUN && in2->get_value() == 0.0f) {
            set_block_routine(&ug_math_base::compute_static);
            reset_static_countdown();
            get_plug(2)->set_pin_state(time, ST_ONE_OFF);
            return;
        }
    }
    if (d < ST_RUN) {
        set_block_routine(&ug_math_base::compute_static);
        reset_static_countdown();
    } else if (s1 < ST_RUN) {
        set_block_routine(&ug_math_base::process_input1_constant);
    } else if (s2 < ST_RUN) {
        set_block_routine(&ug_math_base::process_input2_constant);
    } else {
        set_block_routine(&ug_math_base::process_streaming);
    }
    get_plug(2)->set_pin_state(time, d);
}

bool ug_math_base::voice_signal_test() {
    return (get_plug(0)->flags & PF_VOICE_REACHED) && (get_plug(1)->flags & PF_VOICE_REACHED);
}

void ug_math_base::compute_static(int offset, int count) {
    // One sample is enough, as both inputs are read at offset. The same call serves a zero input 1
    // with input 2 still streaming, where the product is 0.
    process_input2_constant(offset, 1);
    held_value_ = out_[offset];
    // Set before the countdown, so that set_sleep_routine() has the last word if it ends in this
    // call.
    set_block_routine(&ug_math_base::process_static);
    // The first sample is the change itself and is not charged: a call of 64 samples takes 63 off.
    const int rest = count - 1;
    for (int i = 1; i < count; ++i) out_[offset + i] = held_value_;
    if (rest > 0) {
        static_countdown_ -= rest;
        if (static_countdown_ <= 0) set_sleep_routine();
    }
}

void ug_math_base::process_static(int offset, int count) {
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = held_value_;
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

// ---- members ------------------------------------------------------------------

void ug_math_mult::process_streaming(int offset, int count) {
    const float* a = in1_ + offset;
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    // A signal of 1.0 is 10 V, so the factor keeps the volts right: 5 V times 2 V is 0.5 * 0.2 *
    // 10 = 1.0, or 10 V.
    for (int i = 0; i < count; ++i) out[i] = a[i] * b[i] * 10.0f;
}

void ug_math_mult::process_input2_constant(int offset, int count) {
    const float* a = in1_ + offset;
    const float k = in2_[offset];
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = a[i] * k * 10.0f;
}

void ug_math_mult::process_input1_constant(int offset, int count) {
    const float k = in1_[offset];
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = k * b[i] * 10.0f;
}

void ug_math_div::process_streaming(int offset, int count) {
    const float* a = in1_ + offset;
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    // 5 V over 2 V is 0.5 / 0.2 * 0.1 = 0.25, or 2.5 V.
    for (int i = 0; i < count; ++i) out[i] = a[i] / b[i] * 0.1f;
}

void ug_math_div::process_input2_constant(int offset, int count) {
    const float* a = in1_ + offset;
    // One division serves the whole call. With a divisor of 0, k is infinite and an input of 0
    // gives NaN, as 0 / 0 does in the streaming loop.
    const float k = 0.1f / in2_[offset];
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = a[i] * k;
}

void ug_math_div::process_input1_constant(int offset, int count) {
    const float k = in1_[offset] * 0.1f;
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = k / b[i];
}

void ug_math_sub::process_streaming(int offset, int count) {
    const float* a = in1_ + offset;
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = a[i] - b[i];
}

void ug_math_sub::process_input2_constant(int offset, int count) {
    const float* a = in1_ + offset;
    const float k = in2_[offset];
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = a[i] - k;
}

void ug_math_sub::process_input1_constant(int offset, int count) {
    const float k = in1_[offset];
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    // The order matters, so the constant stays on the left: 0.3 held against 0.5 gives -0.2.
    for (int i = 0; i < count; ++i) out[i] = k - b[i];
}

void ug_multiplier::process_streaming(int offset, int count) {
    const float* a = in1_ + offset;
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    // Without the factor 10 of ug_math_mult, 5 V and 2 V give 0.5 * 0.2 = 0.1, or 1 V.
    for (int i = 0; i < count; ++i) out[i] = a[i] * b[i];
}

void ug_multiplier::process_input2_constant(int offset, int count) {
    const float* a = in1_ + offset;
    const float k = in2_[offset];
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = a[i] * k;
}

void ug_multiplier::process_input1_constant(int offset, int count) {
    const float k = in1_[offset];
    const float* b = in2_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = k * b[i];
}
