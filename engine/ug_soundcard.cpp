/*
 * Declares audio pins named "1" to "12" for each module, outputs for sound in and inputs for sound
 * out, each given its own slot of the pointer array.
 */
#include "engine/ug_soundcard.h"

#include <string>

#include "document/pin_types.h"

void ug_soundcard_in::declare_pins(InterfaceObjectArray& list) {
    for (int i = 0; i < kChannels; ++i)
        pin_list_add(list, InterfaceObject(nullptr, std::to_string(i + 1), DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_[i]));
}

ug_soundcard_out::ug_soundcard_out() { set_flag(UGF_VOICE_STOP); }

void ug_soundcard_out::declare_pins(InterfaceObjectArray& list) {
    for (int i = 0; i < kChannels; ++i)
        pin_list_add(list,
                     InterfaceObject(nullptr, std::to_string(i + 1), DR_IN, DT_FSAMPLE, "", "", IO_VOICE_NEUTRAL, "", &in_[i]));
}
