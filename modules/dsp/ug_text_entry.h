#pragma once
// "Text Entry": sends the text its document keeps for each program on
// "Text Out", as a one-off at every recall.
#include <cstdint>
#include <string>

#include "engine/ug_control.h"

class ug_text_entry : public ug_control {
public:
    enum pin : int {
        PN_TEXT_OUT = 6,
        PN_SHOW_TITLE = 7,
    };

    ug_text_entry();
    ug_base* create() override { return new ug_text_entry(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    // A text longer than every program's text when the engine was built
    // (typed on the panel since) makes the output's string grow.
    void recall_value(int32_t program, bool transmit) override;

    const std::string& text() const { return text_; }

private:
    std::string text_;
};
