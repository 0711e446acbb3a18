#include "modules/dsp/ug_combobox.h"

#include <cmath>
#include <cstdio>

#include "document/pin_types.h"

ug_combobox::ug_combobox() { set_flag(UGF_NEVER_SUSPEND); }

void ug_combobox::declare_pins(InterfaceObjectArray& list) {
    ug_control::declare_pins(list);
    pin_list_add(list, InterfaceObject(&choice_, "Choice", DR_OUT, DT_ENUM, "", "", 0,
                                       "Connect this to any input needing a list of values"));
    pin_list_add(list, InterfaceObject(nullptr, "Appearance", DR_PARAMETER, DT_ENUM, "0",
                                       "Combo Box=0, LED Stack, Labeled LED Stack, Selector, Button Stack, Rotary "
                                       "Switch, Rotary (No Text), Up/Down Select",
                                       0, "Sets the appearance of the control"));
    pin_list_add(list, InterfaceObject(nullptr, "Show Title On Panel", DR_PARAMETER, DT_BOOL, "1", "", 0,
                                       "Leaves control's title blank on Control Panel"));
}

void ug_combobox::announce() {
    shown_choice_.store(choice_, std::memory_order_relaxed);
    get_plug(PN_CHOICE)->set_pin_state(own_clock_, ST_ONE_OFF);
}

void ug_combobox::recall_value(int32_t program, bool) {
    bool known = false;
    values().read([&](const control_value_table& t) {
        choice_ = static_cast<int16_t>(t.number(program));
        known = true;
    });
    if (known) announce();
}

bool ug_combobox::set_normalised(float x) {
    const double n = clamp_normalised(x);
    const double span = static_cast<double>(max_choice_) - min_choice_;
    const auto v = static_cast<int16_t>(std::floor(span * n + min_choice_ + 0.5));
    if (v == choice_) return false;
    choice_ = v;
    wake();
    announce();
    request_value_refresh();
    return true;
}

std::string ug_combobox::value_text() { return std::to_string(shown_choice_.load(std::memory_order_relaxed)); }

float ug_combobox::get_normalised() {
    return normalised_in_range(static_cast<float>(choice_), static_cast<float>(min_choice_),
                               static_cast<float>(max_choice_));
}
