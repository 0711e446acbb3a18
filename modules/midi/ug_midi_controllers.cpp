/*
 * Converts channel messages into gliding output levels. on_midi_data decodes a message and picks
 * the output, set_output starts the glide and puts the block routine back, and render_outputs
 * writes all the outputs until they have settled, then sleeps. open must have attached the outputs
 * to their pins before a value can reach them.
 */
#include "modules/midi/ug_midi_controllers.h"

#include "document/pin_types.h"
#include "engine/controller_names.h"
#include "modules/midi/midi14.h"

// Starts awake, so the outputs are rendered before the module first sleeps.
ug_midi_controllers::ug_midi_controllers() { set_block_routine(&ug_midi_controllers::render_outputs); }

void ug_midi_controllers::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3, "MIDI Channel"));
    static const char* const defaults[kTypes] = {"1", "2", "3", "4"};
    for (int k = 0; k < kTypes; ++k)
        pin_list_add(list, InterfaceObject(&types_[k], "Type", DR_IN, DT_ENUM, defaults[k], kControllerEnumList, 0x1,
                                           "Choose which MIDI controller you want converted to a Voltage output"));
    pin_list_add(list, InterfaceObject(nullptr, "Aftertouch", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Bender", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
    for (int k = 0; k < kTypes; ++k)
        pin_list_add(list, InterfaceObject(nullptr, "Controller", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
}

void ug_midi_controllers::open() {
    ug_base::open();
    // The glide length in samples: 735 at 44.1 kHz.
    const int32_t ramp = static_cast<int32_t>(sample_rate()) / 60;
    for (int i = 0; i < kOutputs; ++i) {
        outputs_[i].init(smart_output::MODE_LINEAR, ramp);
        // The output enum runs in the same order as the pins from PN_AFTERTOUCH on, so one index
        // serves both.
        outputs_[i].attach(get_plug(PN_AFTERTOUCH + i));
    }
}

void ug_midi_controllers::resume() {
    ug_base::resume();
    for (smart_output& o : outputs_) o.restart_countdown();
}

void ug_midi_controllers::set_output(uint32_t time, int index, float v) {
    outputs_[index].set_value(time, v);
    outputs_[index].restart_countdown();
    // The module may be asleep after an earlier glide; without this the new value would not be
    // rendered.
    set_block_routine(&ug_midi_controllers::render_outputs);
}

void ug_midi_controllers::on_midi_data(uint32_t time, uint32_t word) {
    const uint32_t status = word & 0xF0u;
    const int32_t d1 = static_cast<int32_t>((word >> 8) & 0xFFu);
    const int32_t d2 = static_cast<int32_t>((word >> 16) & 0xFFu);
    switch (status) {
        case 0xD0u: set_output(time, OUT_AFTERTOUCH, static_cast<float>(d1) * (1.0f / 127.0f)); break;
        // The centre, 64 and 0, gives 0. The lowest position gives -8192 / 8192 = -1, the highest
        // 8191 / 8192, just under 1.
        case 0xE0u: set_output(time, OUT_BENDER, static_cast<float>((d2 - 64) * 128 + d1) * (1.0f / 8192.0f)); break;
        case 0xB0u:
            // The search does not stop at a match, because several outputs may follow the same
            // controller; each keeps its own 14-bit value.
            for (int k = 0; k < kTypes; ++k) {
                const int32_t type = types_[k];
                // "<none>" follows no controller, not even as a partner (-1 + 32).
                if (type < 0) continue;
                if (d1 == type) {
                    midi14_set_msb(values_[k], d2);
                    set_output(time, OUT_CONTROLLER + k, midi14_to_unit(values_[k]));
                }
                // Type 1 takes its low bits from controller 33. The limit of 64 keeps a type of 32
                // or more from claiming a partner: type 33 would otherwise react to 65.
                if (d1 == type + 32 && d1 < 64) {
                    midi14_set_lsb(values_[k], d2);
                    set_output(time, OUT_CONTROLLER + k, midi14_to_unit(values_[k]));
                }
            }
            break;
        default: break;
    }
}

void ug_midi_controllers::render_outputs(int offset, int count) {
    bool done = true;
    // done comes back true only when no output is still being written.
    for (int i = kOutputs - 1; i >= 0; --i) outputs_[i].render(offset, count, done);
    if (done) set_sleep_routine();
}
