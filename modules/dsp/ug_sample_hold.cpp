#include "modules/dsp/ug_sample_hold.h"

#include "document/pin_types.h"

void ug_sample_hold::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Audio", DR_IN, DT_FSAMPLE, "8", "", IO_VOICE_NEUTRAL, "", &audio_));
    pin_list_add(list, InterfaceObject(nullptr, "Hold", DR_IN, DT_FSAMPLE, "8", "", IO_INPUT_MARK,
                                       "Freezes input signal on leading edge", &hold_));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
}

void ug_sample_hold::open() {
    ug_base::open();
    set_block_routine(&ug_sample_hold::process);
}

void ug_sample_hold::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    if (c->to == get_plug(1)) get_plug(2)->set_pin_state(time, state);
}

void ug_sample_hold::process(int offset, int count) {
    const float* a = audio_ + offset;
    const float* h = hold_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        if (!armed_) {
            if (h[i] <= 0.0f) armed_ = 1;
        } else if (h[i] > 0.0f) {
            held_ = a[i];
            armed_ = 0;
        }
        out[i] = held_;
    }
}
