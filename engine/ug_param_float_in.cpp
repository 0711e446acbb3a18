#include "engine/ug_param_float_in.h"

#include "common/conversions.h"
#include "document/pin_types.h"

ug_param_float_in::ug_param_float_in() {
    output_.init(smart_output::MODE_LINEAR, 4);
    set_flag(UGF_NEVER_SUSPEND);
}

void ug_param_float_in::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI In", DR_IN, DT_MIDI, "0", "", IO_HIDDEN, ""));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI Out", DR_OUT, DT_MIDI, "", "", IO_HIDDEN, ""));
}

void ug_param_float_in::open() {
    ug_control::open();
    output_.attach(get_plug(PN_SIGNAL_OUT));
    output_.set_value_over(own_clock_, value_, 0);
    set_block_routine(&ug_param_float_in::output_routine);
}

void ug_param_float_in::resume() {
    ug_base::resume();
    output_.restart_countdown();
}

void ug_param_float_in::glide_to(float v, int32_t samples) {
    output_.set_value_over(own_clock_, v, samples);
    set_block_routine(&ug_param_float_in::output_routine);
}

void ug_param_float_in::recall_value(int32_t program, bool transmit) {
    bool known = false;
    double volts = 0.0;
    values().read([&](const control_value_table& t) {
        volts = t.number(program);
        value_ = static_cast<float>(volts * 0.1);
        known = true;
    });
    if (known) shown_volts_.store(volts, std::memory_order_relaxed);
    if (known && has_flag(UGF_OPEN)) glide_to(value_, transmit ? static_cast<int32_t>(sample_rate()) / 32 : 0);
}

void ug_param_float_in::set_value_range(double lo, double hi) {
    minimum_.store(static_cast<float>(lo), std::memory_order_relaxed);
    maximum_.store(static_cast<float>(hi), std::memory_order_relaxed);
}

bool ug_param_float_in::set_normalised(float x) {
    const float lo = minimum_.load(std::memory_order_relaxed), hi = maximum_.load(std::memory_order_relaxed);
    const float v = (lo + (hi - lo) * clamp_normalised(x)) * 0.1f;
    if (v == value_) return false;
    value_ = v;
    shown_volts_.store(value_in_range(lo, hi, x), std::memory_order_relaxed);
    wake();
    glide_to(v, static_cast<int32_t>(sample_rate()) / 32);
    request_value_refresh();
    return true;
}

std::string ug_param_float_in::value_text() {
    return double_to_exact_text(shown_volts_.load(std::memory_order_relaxed));
}

float ug_param_float_in::get_normalised() {
    return normalised_in_range(value_ * 10.0f, minimum_.load(std::memory_order_relaxed),
                               maximum_.load(std::memory_order_relaxed));
}

void ug_param_float_in::output_routine(int offset, int count) {
    bool may_sleep = true;
    output_.render(offset, count, may_sleep);
    if (may_sleep) set_sleep_routine();
}
