#pragma once
// "List Entry": the engine side of a panel list. Its "Choice" output holds
// the value of the chosen entry of the list of the input it is wired to;
// every change is a one-off, the unit never streams.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/ug_control.h"

class ug_combobox : public ug_control {
public:
    enum pin : int {
        PN_CHOICE = 6,
        PN_APPEARANCE = 7,
        PN_SHOW_TITLE = 8,
    };

    ug_combobox();
    ug_base* create() override { return new ug_combobox(); }
    void declare_pins(InterfaceObjectArray& list) override;

    void recall_value(int32_t program, bool transmit) override;
    // floor((max - min) x + min + 0.5), x limited to 0..1.
    bool set_normalised(float x) override;
    // Any thread: the choice the unit last took.
    std::string value_text() override;
    // 0 when the list has one value.
    float get_normalised() override;

    // The smallest and largest value of the list (set by the document).
    void set_range(int16_t min_choice, int16_t max_choice) {
        min_choice_ = min_choice;
        max_choice_ = max_choice;
    }
    int16_t choice() const { return choice_; }

private:
    void announce();

    int16_t min_choice_ = 0;
    int16_t max_choice_ = 0;
    int16_t choice_ = 0;
    std::atomic<int16_t> shown_choice_{0};  // choice_, for the GUI thread's refresh
};
