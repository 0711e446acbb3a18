/*
 * Passes each input sample through a lookup table that the unit's document fills.
 * attach_curve_table() has to run on the original unit before its clones open, since open() copies
 * whatever pointers it finds there. recall_value() has the document rewrite the table.
 * choose_routine() then picks streaming, a static run that ends in sleep, or immediate sleep when
 * there is no table; it is called again whenever the input's state or the curve changes.
 */
#include "modules/dsp/ug_wave_shaper.h"

#include <cstdio>

#include "document/cug.h"
#include "document/pin_types.h"
#include "engine/lookup_table.h"

// x = 0 gives f = 256, the middle entry; x = 0.001 gives 256.512, so entry 256 plus 0.512 of the
// step to entry 257. Both bounds are tested before the cast, because converting NaN or a value
// outside the range of int32_t is undefined, and they keep i + 1 at 512 or less.
float wave_shape(const float* table, float x) {
    const float f = (x + 0.5f) * static_cast<float>(ug_wave_shaper::kCurvePoints);
    if (!(f > 0.0f)) return table[0];
    if (f >= static_cast<float>(ug_wave_shaper::kCurvePoints)) return table[ug_wave_shaper::kCurvePoints];
    const auto i = static_cast<int32_t>(f);
    const float t = f - static_cast<float>(i);
    return table[i] + t * (table[i + 1] - table[i]);
}

void ug_wave_shaper::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal In", DR_IN, DT_FSAMPLE, "0", "", IO_INPUT_MARK, "", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&ignore_program_change_, "Ignore Program Change", DR_PARAMETER, DT_BOOL, "0",
                                       "", 0,
                                       "Prevents this control responding to patch changes from 'Patch Select' module"));
}

void ug_wave_shaper::attach_curve_table(const void* identity) {
    char name[64];
    std::snprintf(name, sizeof name, "ug_wave_shaper Curve %llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(identity)));
    curve_table_ = get_shared_table(name, -1);
    // A table that is already filled is left alone, so attaching again with the same identity does
    // not wipe a curve drawn in it.
    if (!curve_table_->is_filled()) {
        curve_table_->allocate(kTableSize);
        for (int32_t i = 0; i < kTableSize; ++i) curve_table_->set_value(i, 0.0f);
        curve_table_->set_filled(true);
    }
    curve_data_ = curve_table_->float_data();
}

void ug_wave_shaper::open() {
    ug_base* original = get_original();
    if (original != this) set_sort_order(original->sort_order() - 1);
    ug_control::open();
    if (auto* first = dynamic_cast<ug_wave_shaper*>(original)) {
        curve_table_ = first->curve_table_;
        curve_data_ = first->curve_data_;
    }
    choose_routine();
}

void ug_wave_shaper::choose_routine() {
    if (!curve_data_) {
        set_sleep_routine();  // no document drew a curve: the output stays 0
        return;
    }
    if (get_plug(PN_SIGNAL_IN)->get_state() == ST_RUN) {
        set_block_routine(&ug_wave_shaper::stream_routine);
    } else {
        reset_static_countdown();
        set_block_routine(&ug_wave_shaper::static_routine);
    }
}

void ug_wave_shaper::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    ug_control::on_plug_state_change(time, c, state);
    if (c->to != get_plug(PN_SIGNAL_IN)) return;
    get_plug(PN_SIGNAL_OUT)->set_pin_state(time, state);
    choose_routine();
}

void ug_wave_shaper::recall_value(int32_t program, bool) {
    auto* source = dynamic_cast<wave_shaper_curve_source*>(document());
    if (source && curve_data_) source->write_curve(curve_data_, program);
    // With a static input a new curve can still change the output value, so a one-off is
    // announced; a streaming output needs no such notice.
    if (get_plug(PN_SIGNAL_IN)->get_state() != ST_RUN) get_plug(PN_SIGNAL_OUT)->set_pin_state(own_clock_, ST_ONE_OFF);
    choose_routine();
}

void ug_wave_shaper::stream_routine(int offset, int count) {
    const float* x = in_ + offset;
    float* y = out_ + offset;
    const float* table = curve_data_;
    for (int i = 0; i < count; ++i) y[i] = wave_shape(table, x[i]);
}

void ug_wave_shaper::static_routine(int offset, int count) {
    stream_routine(offset, count);
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}
