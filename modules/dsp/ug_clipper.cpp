#include "modules/dsp/ug_clipper.h"

#include <algorithm>

#include "document/pin_types.h"

void ug_clipper::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal In", DR_IN, DT_FSAMPLE, "0", "", IO_INPUT_MARK, "", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Hi Limit", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Clips any input signal above this voltage", &hi_));
    pin_list_add(list, InterfaceObject(nullptr, "Lo Limit", DR_IN, DT_FSAMPLE, "-2", "-100, 0, 0, -10", IO_INPUT_MARK,
                                       "Clips any input signal below this voltage", &lo_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
}

void ug_clipper::open() {
    ug_base::open();
    set_block_routine(&ug_clipper::process);
}

void ug_clipper::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    int32_t s = ST_STOP;
    for (int i = 0; i < 3; ++i) s = std::max(s, get_plug(i)->get_state());
    if (s == ST_RUN) {
        set_block_routine(&ug_clipper::process);
    } else {
        reset_static_countdown();
        set_block_routine(&ug_clipper::process_static);
    }
    get_plug(3)->set_pin_state(time, s);
}

void ug_clipper::process(int offset, int count) {
    const float* x = in_ + offset;
    const float* hi = hi_ + offset;
    const float* lo = lo_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = clip_sample(x[i], hi[i], lo[i]);
}

void ug_clipper::process_static(int offset, int count) {
    std::fill_n(out_ + offset, count, clip_sample(in_[offset], hi_[offset], lo_[offset]));
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}
