/*
 * Turns a level into the value of the nearest list entry. open() loads the entry values and leaves
 * the unit asleep. A streaming input then runs scan_routine(), which calls map() only for samples
 * outside the current window; a static level goes to map() directly, so the window has no say
 * there.
 */
#include "modules/dsp/ug_voltage_to_enum.h"

#include <cmath>

#include "common/it_enum_list.h"
#include "document/cug.h"
#include "document/pin_types.h"
#include "document/plug.h"

void ug_voltage_to_enum::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL,
                                       "Input signal", &in_));
    pin_list_add(list, InterfaceObject(&choice_, "List Out", DR_OUT, DT_ENUM, "0", "", 0, ""));
}

void ug_voltage_to_enum::set_entries(std::vector<int16_t> values) {
    entry_values_ = std::move(values);
    last_index_ = entry_values_.empty() ? 0.0f : static_cast<float>(entry_values_.size() - 1);
    set_window(0);
}

void ug_voltage_to_enum::open() {
    ug_base::open();
    if (CUG* doc = document(); doc && doc->pins().size() > PN_LIST_OUT) {
        std::vector<int16_t> values;
        it_enum_list it(doc->pins()[PN_LIST_OUT]->GetListText());
        for (it.First(); !it.IsDone(); it.Next()) values.push_back(static_cast<int16_t>(it.CurrentItem().value));
        set_entries(std::move(values));
    }
    set_sleep_routine();
}

// With 4 entries and k = 1 the window runs from (2/3) / 3 = 0.222 to (7/3) / 3 = 0.778. Leaving it
// only leads to a call of map(), which may pick the same entry again: 0.2 gives floor(1.1) = 1.
// The first entry has no lower limit in practice and the last no upper one.
void ug_voltage_to_enum::set_window(int32_t k) {
    const float n = last_index_;
    if (n <= 0.0f) {
        window_low_ = -1e8f;
        window_high_ = 1e8f;
        return;
    }
    const float fk = static_cast<float>(k);
    window_low_ = k == 0 ? -1e8f : (fk - 1.0f / 3.0f) / n;
    window_high_ = fk >= n ? 1e8f : (fk + 4.0f / 3.0f) / n;
}

// With 3 entries last_index_ is 2, so x = 0.3 gives floor(1.1) = entry 1; levels beyond either end
// take the first or last entry.
void ug_voltage_to_enum::map(uint32_t time, float x) {
    if (entry_values_.empty()) return;
    const float n = last_index_;
    float f = std::floor(x * n + 0.5f);
    if (!(f > 0.0f)) f = 0.0f;  // NaN too
    if (f > n) f = n;
    const auto k = static_cast<int32_t>(f);
    const int16_t v = entry_values_[static_cast<size_t>(k)];
    if (v == choice_) return;
    // choice_ is the variable bound to List Out, so it is set before the change is announced.
    choice_ = v;
    get_plug(PN_LIST_OUT)->set_pin_state(time, ST_ONE_OFF);
    set_window(k);
}

void ug_voltage_to_enum::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* in = get_plug(PN_SIGNAL_IN);
    if (c->to != in) return;
    if (state == ST_RUN) {
        set_block_routine(&ug_voltage_to_enum::scan_routine);
    } else {
        map(time, in->get_value());
        set_sleep_routine();
    }
}

void ug_voltage_to_enum::scan_routine(int offset, int count) {
    const float* x = in_ + offset;
    for (int i = 0; i < count; ++i) {
        const float v = x[i];
        // A NaN sample fails both comparisons and leaves the choice alone.
        if (v < window_low_ || v > window_high_) map(own_clock_ + static_cast<uint32_t>(i), v);
    }
}
