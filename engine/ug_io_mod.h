#pragma once
// "IO Mod": the module inside a container whose pins are the container's
// boundary pins. It computes nothing: the container's connection pass joins
// its pins straight through to the modules outside and inside, so it
// sleeps from its first pass. It also owns the hidden parameters of the
// container's unwired inputs.
#include "engine/ug_base.h"

class ug_io_mod : public ug_base {
public:
    ug_io_mod();
    ug_base* create() override { return new ug_io_mod(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
};
