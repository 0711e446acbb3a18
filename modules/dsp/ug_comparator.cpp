#include "modules/dsp/ug_comparator.h"

#include <algorithm>

#include "document/pin_types.h"

void ug_comparator::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Input A", DR_IN, DT_FSAMPLE, "8", "", IO_INPUT_MARK,
                                       "The 2 inputs are compared.  The output goes either high or low depending",
                                       &a_));
    pin_list_add(list, InterfaceObject(nullptr, "Input B", DR_IN, DT_FSAMPLE, "8", "", IO_INPUT_MARK, "", &b_));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&hi_out_, "Hi Out Val", DR_PARAMETER, DT_DOUBLE, "5", "", 0, ""));
    pin_list_add(list, InterfaceObject(&lo_out_, "Lo Out Val", DR_PARAMETER, DT_DOUBLE, "-5", "", 0, ""));
}

void ug_comparator::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    hi_ = static_cast<float>(hi_out_ * 0.1);
    lo_ = static_cast<float>(lo_out_ * 0.1);
    const int32_t sa = get_plug(0)->get_state();
    const int32_t sb = get_plug(1)->get_state();
    const int32_t s = std::max(sa, sb);
    if (s < ST_RUN) {
        reset_static_countdown();
        set_block_routine(&ug_comparator::process_static);
    } else if (sa == ST_RUN && sb == ST_RUN) {
        set_block_routine(&ug_comparator::process_both);
    } else if (sa == ST_RUN) {
        set_block_routine(&ug_comparator::process_a);
    } else {
        set_block_routine(&ug_comparator::process_b);
    }
    get_plug(2)->set_pin_state(time, s);
}

void ug_comparator::process_both(int offset, int count) {
    const float* a = a_ + offset;
    const float* b = b_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = compare(a[i], b[i]);
}

void ug_comparator::process_a(int offset, int count) {
    const float* a = a_ + offset;
    const float b = b_[offset];
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = compare(a[i], b);
}

void ug_comparator::process_b(int offset, int count) {
    const float a = a_[offset];
    const float* b = b_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = compare(a, b[i]);
}

void ug_comparator::process_static(int offset, int count) {
    std::fill_n(out_ + offset, count, compare(a_[offset], b_[offset]));
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}
