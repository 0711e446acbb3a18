#pragma once
// "Voltage To List": picks an entry of the list its "List Out" feeds from
// the level of "Signal in" (0 to 10 V over the entries), with a window of
// hysteresis around the chosen entry.
#include <cstdint>
#include <vector>

#include "engine/ug_base.h"

class ug_voltage_to_enum : public ug_base {
public:
    enum pin : int {
        PN_SIGNAL_IN = 0,
        PN_LIST_OUT = 1,
    };

    ug_base* create() override { return new ug_voltage_to_enum(); }
    void declare_pins(InterfaceObjectArray& list) override;
    // Reads the entries of the list the output's document pin offers.
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // The entry for input x (signal units) at that time; an empty list maps
    // nothing.
    void map(uint32_t time, float x);
    void scan_routine(int offset, int count);

    // Entry values in list order (tests give them without a document).
    void set_entries(std::vector<int16_t> values);
    int16_t choice() const { return choice_; }
    float window_low() const { return window_low_; }
    float window_high() const { return window_high_; }

private:
    void set_window(int32_t k);

    float* in_ = nullptr;
    float window_low_ = -1e8f;
    float window_high_ = 1e8f;
    int16_t choice_ = 0;
    float last_index_ = 0.0f;  // entries - 1
    std::vector<int16_t> entry_values_;
};
