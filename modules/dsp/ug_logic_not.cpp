/*
 * Writes the inverse of the input's logic level. A static input goes through flip() at each state
 * change; a streaming one is scanned by process_block(), which calls flip() where the level
 * changes.
 */
#include "modules/dsp/ug_logic_not.h"

#include "modules/dsp/schmitt_trigger.h"

void ug_logic_not::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    wake();
    input_state_ = state;
    if (state == ST_RUN) {
        set_block_routine(&ug_logic_not::process_block);
        reset_static_countdown();
    } else {
        flip(get_plug(0)->get_value());
    }
}

void ug_logic_not::flip(float value) {
    if (!schmitt_trigger(value, level_)) return;
    output_value_ = level_ ? kLogicLow : kLogicHigh;
    set_block_routine(&ug_logic_not::process_block);
    reset_static_countdown();
    get_plug(1)->set_pin_state(own_clock_, ST_ONE_OFF);
}

void ug_logic_not::process_block(int offset, int count) {
    const float* in = in_ + offset;
    float* out = out_ + offset;
    const uint32_t start = own_clock_;
    int last_change = -1;
    int i = 0;
    for (;;) {
        const float v = output_value_;
        while (i < count && !logic_level_would_change(in[i], level_)) out[i++] = v;
        if (i == count) break;
        // flip() announces the step at own_clock_, so the clock must stand at sample i.
        own_clock_ = start + static_cast<uint32_t>(i);
        // Sample i is written by the next pass with the new value. flip() must therefore leave a
        // level that in[i] no longer changes, or i would not advance.
        flip(in[i]);
        last_change = i;
    }
    own_clock_ = start;
    if (input_state_ < ST_RUN) {
        static_countdown_ -= last_change >= 0 ? count - last_change : count;
        if (static_countdown_ <= 0) set_sleep_routine();
    }
}
