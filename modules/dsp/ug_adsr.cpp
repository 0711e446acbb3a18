#include "modules/dsp/ug_adsr.h"

#include "document/pin_types.h"

namespace {
const char kGateHelp[] = "Triggers the Attack phase when greater then 0 V ";
const char kOverallHelp[] = "Controls the overall output level.  Handy for adding Velocity sensitivity";
}  // namespace

ug_adsr::ug_adsr() {
    constant_level_[SEG_ATTACK] = 1.0f;
    constant_level_[SEG_RELEASE] = 0.0f;
    sustain_segment_ = SEG_DECAY;
    end_segment_ = SEG_RELEASE;
    segment_count_ = 3;
}

void ug_adsr::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Gate", DR_IN, DT_FSAMPLE, "1", "", IO_INPUT_MARK, kGateHelp,
                                       &gate_samples_));
    pin_list_add(list, InterfaceObject(nullptr, "Attack", DR_IN, DT_FSAMPLE, "0", "", IO_INPUT_MARK,
                                       "Controls the rate of the attack, 0 V is quickest, 10 V slowest", &attack_));
    pin_list_add(list,
                 InterfaceObject(nullptr, "Decay", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK, "The Decay rate", &decay_));
    pin_list_add(list, InterfaceObject(nullptr, "Sustain", DR_IN, DT_FSAMPLE, "7", "", IO_INPUT_MARK,
                                       "The 'hold' level, while the gate is high (key is down)", &sustain_));
    pin_list_add(list, InterfaceObject(nullptr, "Release", DR_IN, DT_FSAMPLE, "4", "", IO_INPUT_MARK,
                                       "The Release rate", &release_));
    pin_list_add(list, InterfaceObject(nullptr, "Overall Level", DR_IN, DT_FSAMPLE, "10", "", IO_INPUT_MARK,
                                       kOverallHelp, &overall_samples_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
}

void ug_adsr::open() {
    rate_pin_[SEG_ATTACK] = get_plug(PN_ATTACK);
    rate_pin_[SEG_DECAY] = get_plug(PN_DECAY);
    rate_pin_[SEG_RELEASE] = get_plug(PN_RELEASE);
    level_pin_[SEG_DECAY] = get_plug(PN_SUSTAIN);
    ug_envelope_base::open();
}
