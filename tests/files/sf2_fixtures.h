#pragma once
// Small SoundFont banks of the file-module tests, written by the test-side
// SF2 writer, and a loader that reads one into a bank.
#include <memory>

#include "document/cug.h"
#include "modules/files/soundfont_bank.h"
#include "modules/files/soundfont_source.h"
#include "tests/support/sf2_writer.h"

namespace sf_test {

// Sample indexes of the test bank.
enum : int { S_SINE = 0, S_RAMP = 1, S_RIGHT = 2, S_LEFT = 3, S_ROM = 4 };

// The test bank:
//   samples: 0 "sine" 441 frames, 10 periods (1000 Hz at 44.1 kHz), root 69,
//            looped; 1 "ramp" 1000 frames 0, 1, 2, ...; 2 "right" / 3 "left"
//            a linked stereo pair (2000 Hz and 500 Hz sines); 4 a ROM sample
//   presets (bank, program):
//     (0, 0) "Sine"    one looping zone over the sine
//     (0, 1) "Split"   a global zone (loop mode 1), keys 0-63 sine, keys
//                      64-127 velocity 0-63 ramp, velocity 64-127 sine with
//                      coarse tune +12
//     (0, 2) "Stereo"  the pair (both zones over all keys)
//     (0, 3) "Ramp"    the ramp, no loop
//     (0, 4) "Narrow"  "Sine" narrowed by the preset to keys 60-72 and a
//                      second preset zone narrowing "Split" to 80-90 over
//                      its 0-63 zone (empty)
//     (1, 0) "Rom"     the ROM sample only
//     (128, 0) "Drums" the sine
Sf2Bank test_bank();

// Reads the bytes into a new bank holding one reference (null when the
// read fails).
std::unique_ptr<SoundFontBank> load_bank(const Bytes& file);

// The document side the engine objects read: a bank (one reference held)
// and its selections.
class TestSoundfontDoc : public CUG, public soundfont_source {
public:
    ~TestSoundfontDoc() override { SoundFontBank::release(bank); }
    SoundFontBank* current_bank() override { return bank; }
    int selected_bank(int ch) override { return banks[ch]; }
    int selected_program(int ch) override { return programs[ch]; }
    int editing_channel() override { return 0; }
    SoundFontBank* bank = nullptr;
    int banks[16] = {};
    int programs[16] = {};
};

}  // namespace sf_test
