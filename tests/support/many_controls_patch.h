#pragma once
// The many-controls patch: a panel of kManyControls knobs, each a host
// parameter with its readout shown. Inside "Many" (kManyControlsPrograms
// programs named "Program 1" ...):
//   kManyControls "Slider" modules "Control 1" ... (Knob, 0..10 V, the
//             skin's "knob_med", readout on), on a grid of
//             kManyControlsColumns; program p holds many_controls_value(i, p)
//             volts in control i
//   output 0  the sum of every control
//   a "Patch Select" reading the host's MIDI
// The skin "default" has the panel patch's background and knob. With
// `hosted`, the sum passes through our gain VST plug-in ("VST Plugin"
// "Gain", carried by the patch; read from vst_plugins beside the program),
// whose "Other" crosses its renaming point between programs, on its way to
// output 0 ("KvMv" instead of "KvMc").
#include <cstdint>
#include <vector>

constexpr int32_t kManyControls = 120;
constexpr int32_t kManyControlsPrograms = 8;
constexpr int32_t kManyControlsColumns = 12;

// Whole volts 0..10; control i differs between any two programs.
double many_controls_value(int32_t control, int32_t program);

std::vector<uint8_t> write_many_controls_patch(bool hosted = false);
