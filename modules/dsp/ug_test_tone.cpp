#include "modules/dsp/ug_test_tone.h"

#include <cmath>

#include "document/pin_types.h"

void ug_test_tone::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "Output Signal", &out_));
}

void ug_test_tone::open() {
    ug_base::open();
    get_plug(0)->set_pin_state(own_clock_, ST_RUN);
    phase_ = 0.0f;
    phase_step_ = 6283.1855f / sample_rate();
    set_block_routine(&ug_test_tone::process);
}

void ug_test_tone::process(int offset, int count) {
    float* out = out_ + offset;
    float p = phase_;
    for (int i = 0; i < count; ++i) {
        p += phase_step_;
        out[i] = 0.5f * std::sin(p);
        if (p > 6.283185307179586) p -= 6.2831855f;
    }
    phase_ = p;
}
