#include "modules/dsp/ug_slider.h"

#include <cmath>
#include <cstdio>

#include "common/conversions.h"
#include "document/pin_types.h"

int32_t slider_ramp_length(int32_t appearance, float sample_rate) {
    if (appearance >= 4 && appearance <= 6) return ug_slider::kButtonRamp;
    return static_cast<int32_t>(sample_rate) / 32;
}

double slider_snap(int32_t appearance, double lo, double hi, double v) {
    const bool button = (appearance >= 4 && appearance <= 6) || appearance == 8 || appearance == 9;
    if (!button) return v;
    return std::fabs(hi - v) > std::fabs(lo - v) ? lo : hi;
}

ug_slider::ug_slider() {
    output_.init(smart_output::MODE_LINEAR, 4);
    set_flag(UGF_NEVER_SUSPEND);
}

void ug_slider::declare_pins(InterfaceObjectArray& list) {
    ug_control::declare_pins(list);
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(&lo_volts_, "Lo Value", DR_PARAMETER, DT_FLOAT, "0", "", 0,
                                       "Minimum output value"));
    pin_list_add(list, InterfaceObject(&hi_volts_, "Hi Value", DR_PARAMETER, DT_FLOAT, "10", "", 0,
                                       "Maximum output value"));
    pin_list_add(list, InterfaceObject(&appearance_, "Appearance", DR_PARAMETER, DT_ENUM, "1",
                                       "None=-1,Plain Slider, Vert Slider, Horiz Slider, Knob, Button, "
                                       "Button (toggle),Plain Button, Small Knob, Small Button, Small Button (Toggle)",
                                       0, "Sets the appearance of the control"));
    pin_list_add(list, InterfaceObject(nullptr, "Show Readout", DR_PARAMETER, DT_BOOL, "1", "", 0,
                                       "Adds text readout of value"));
    pin_list_add(list, InterfaceObject(nullptr, "Show Title On Panel", DR_PARAMETER, DT_BOOL, "1", "", 0,
                                       "Leaves control's title blank on Control Panel"));
}

void ug_slider::open() {
    ug_control::open();
    output_.attach(get_plug(PN_SIGNAL_OUT));
    output_.set_value_over(own_clock_, value_, 0);
    set_block_routine(&ug_slider::ramp_routine);
}

void ug_slider::resume() {
    ug_base::resume();
    output_.restart_countdown();
}

int32_t ug_slider::ramp_length() const { return slider_ramp_length(appearance_, sample_rate()); }

void ug_slider::glide_to(float v, int32_t samples) {
    output_.set_value_over(own_clock_, v, samples);
    set_block_routine(&ug_slider::ramp_routine);
}

void ug_slider::recall_value(int32_t program, bool transmit) {
    // The document's value of the program, snapped for the button
    // appearances when the table was made.
    bool known = false;
    double volts = 0.0;
    values().read([&](const control_value_table& t) {
        volts = t.number(program);
        value_ = static_cast<float>(volts * 0.1);
        known = true;
    });
    if (known) shown_volts_.store(volts, std::memory_order_relaxed);
    if (known && has_flag(UGF_OPEN)) glide_to(value_, transmit ? ramp_length() : 0);
}

bool ug_slider::set_normalised(float x) {
    const float n = clamp_normalised(x);
    const float v = (lo_volts_ + (hi_volts_ - lo_volts_) * n) * 0.1f;
    if (v == value_) return false;
    value_ = v;
    double volts = value_in_range(lo_volts_, hi_volts_, n);
    values().read([&](const control_value_table& t) {
        if (t.has_range) volts = value_in_range(t.range_lo, t.range_hi, n);
    });
    shown_volts_.store(volts, std::memory_order_relaxed);
    wake();
    glide_to(v, ramp_length());
    request_value_refresh();
    return true;
}

std::string ug_slider::value_text() { return double_to_exact_text(shown_volts_.load(std::memory_order_relaxed)); }

float ug_slider::get_normalised() { return normalised_in_range(value_ * 10.0f, lo_volts_, hi_volts_); }

void ug_slider::ramp_routine(int offset, int count) {
    bool may_sleep = true;
    output_.render(offset, count, may_sleep);
    if (may_sleep) set_sleep_routine();
}
