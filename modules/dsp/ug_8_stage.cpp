#include "modules/dsp/ug_8_stage.h"

#include <string>

#include "document/pin_types.h"

namespace {
const char* const kRateDefaults[] = {"2", "5", "6", "3", "6", "6", "6", "6"};
const char* const kLevelDefaults[] = {"10", "6", "8", "2", "0", "0", "0", "0"};
}  // namespace

ug_8_stage::ug_8_stage() {
    sustain_segment_ = 2;
    end_segment_ = 4;
    segment_count_ = kMaxSegments;
}

void ug_8_stage::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Gate", DR_IN, DT_FSAMPLE, "1", "", IO_INPUT_MARK,
                                       "Triggers the Attack phase when greater then 0 V ", &gate_samples_));
    for (int i = 0; i < kMaxSegments; ++i) {
        const std::string digit = std::to_string(i);
        pin_list_add(list, InterfaceObject(nullptr, "Rate " + digit, DR_IN, DT_FSAMPLE, kRateDefaults[i], "",
                                           IO_INPUT_MARK, "Segment rate ( 0 - fastest, 10 - slowest )", &rates_[i]));
        pin_list_add(list, InterfaceObject(nullptr, "Level " + digit, DR_IN, DT_FSAMPLE, kLevelDefaults[i], "",
                                           IO_INPUT_MARK, "End level    (0 - 10V)", &levels_[i]));
    }
    pin_list_add(list, InterfaceObject(nullptr, "Overall Level", DR_IN, DT_FSAMPLE, "10", "", IO_INPUT_MARK,
                                       "Controls the overall output level.  Handy for adding Velocity sensitivity",
                                       &overall_samples_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&sustain_segment_, "Sus Seg", DR_IN, DT_ENUM, "2", "None=10,0=0,1,2,3,4,5,6,7",
                                       0, "Which segment to 'hold' at until key is released"));
    pin_list_add(list, InterfaceObject(&end_segment_, "End Seg", DR_IN, DT_ENUM, "4", "range 0,7", 0,
                                       "Which segment to stop at, subsequent segments are ignored."));
}

void ug_8_stage::open() {
    for (int i = 0; i < kMaxSegments; ++i) {
        rate_pin_[i] = get_plug(PN_RATE_0 + 2 * i);
        level_pin_[i] = get_plug(PN_LEVEL_0 + 2 * i);
    }
    ug_envelope_base::open();
}
