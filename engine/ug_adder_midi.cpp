#include "engine/ug_adder_midi.h"

#include "document/pin_types.h"
#include "engine/uplug.h"

ug_adder_midi::ug_adder_midi() { set_sleep_routine(); }

void ug_adder_midi::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&out_, "Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(&in_, "In", DR_IN, DT_MIDI, "", "", 0x80, ""));
}

void ug_adder_midi::count_audio_pins() {
    if (plug_count() < 2) return;
    get_plug(0)->storage = &out_;
    get_plug(1)->storage = &in_;
}

void ug_adder_midi::process_with_events(int n) {
    bool moved = false;
    for (;;) {
        int best = -1;
        uint32_t best_time = 0;
        for (int i = in_.reader_count() - 1; i >= 0; --i) {
            midi_input& r = in_.reader(i);
            if (r.is_empty()) continue;
            const uint32_t t = r.peek().time_stamp;
            if (best < 0 || t < best_time) {
                best = i;
                best_time = t;
            }
        }
        if (best < 0) break;
        out_.push(in_.reader(best).pop());
        moved = true;
    }
    if (moved) {
        set_block_routine(&ug_base::no_op_routine);
        if (plug_count() > 0) get_plug(0)->wake_downstream();
    } else {
        set_sleep_routine();
    }
    ug_base::process_with_events(n);
}
