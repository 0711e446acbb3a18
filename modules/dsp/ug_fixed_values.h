#pragma once
// "Fixed Values": outputs that hold the voltages typed into the module's
// pins (one more appears for each one used). It computes nothing.
#include "engine/ug_base.h"

class ug_fixed_values : public ug_base {
public:
    ug_base* create() override { return new ug_fixed_values(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
};
