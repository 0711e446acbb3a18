/*
 * Builds a SoundFont bank in memory and turns finished file bytes back into a loaded bank. Samples
 * go in first, then instruments naming samples by the S_ indexes, then presets naming instruments
 * by the index each add returned, so the order of the adds decides what every later reference
 * means.
 */
#include "tests/files/sf2_fixtures.h"

#include "common/cfile.h"

namespace sf_test {

Sf2Bank test_bank() {
    Sf2Bank b;
    b.add_sample(Sf2Sample::sine("sine", 441, 10, 69));
    b.add_sample(Sf2Sample::ramp("ramp", 1000));
    // Each half names the other by index before either is added, so right must go in third and
    // left fourth.
    Sf2Sample right = Sf2Sample::sine("right", 441, 20, 69);
    right.type = SF2_RIGHT_SAMPLE;
    right.link = S_LEFT;
    Sf2Sample left = Sf2Sample::sine("left", 441, 5, 69);
    left.type = SF2_LEFT_SAMPLE;
    left.link = S_RIGHT;
    b.add_sample(right);
    b.add_sample(left);
    Sf2Sample rom = Sf2Sample::sine("rom", 100, 1, 60);
    rom.type = SF2_ROM_SAMPLE | SF2_MONO_SAMPLE;
    b.add_sample(rom);

    const int sine = b.add_instrument("Sine", {{{gen(SF2_SAMPLE_MODES, 1), gen_sample(S_SINE)}}});
    const int split = b.add_instrument(
        "Split", {{{gen(SF2_SAMPLE_MODES, 1)}},
                  {{gen_range(SF2_KEY_RANGE, 0, 63), gen_sample(S_SINE)}},
                  {{gen_range(SF2_KEY_RANGE, 64, 127), gen_range(SF2_VEL_RANGE, 0, 63), gen_sample(S_RAMP)}},
                  {{gen_range(SF2_KEY_RANGE, 64, 127), gen_range(SF2_VEL_RANGE, 64, 127), gen(SF2_COARSE_TUNE, 12),
                    gen_sample(S_SINE)}}});
    const int stereo = b.add_instrument("Stereo", {{{gen_sample(S_RIGHT)}}, {{gen_sample(S_LEFT)}}});
    const int ramp = b.add_instrument("Ramp", {{{gen_sample(S_RAMP)}}});
    const int rom_i = b.add_instrument("Rom", {{{gen_sample(S_ROM)}}});
    // Program comes before bank in these calls: "Rom" below, with 0, 1, is bank 1, program 0.
    b.add_preset("Sine", 0, 0, {{{gen_instrument(sine)}}});
    b.add_preset("Split", 1, 0, {{{gen_instrument(split)}}});
    b.add_preset("Stereo", 2, 0, {{{gen_instrument(stereo)}}});
    b.add_preset("Ramp", 3, 0, {{{gen_instrument(ramp)}}});
    b.add_preset("Narrow", 4, 0,
                 {{{gen_range(SF2_KEY_RANGE, 60, 72), gen_instrument(sine)}},
                  {{gen_range(SF2_KEY_RANGE, 80, 90), gen_instrument(split)}}});
    b.add_preset("Rom", 0, 1, {{{gen_instrument(rom_i)}}});
    b.add_preset("Drums", 0, 128, {{{gen_instrument(sine)}}});
    return b;
}

// Callers pass temporary bytes, so the bank must not depend on them after this returns. A nonzero
// read result frees the half-read bank.
std::unique_ptr<SoundFontBank> load_bank(const Bytes& file) {
    auto bank = std::make_unique<SoundFontBank>();
    CMemFile f(file.data(), file.size());
    if (bank->sf2_read(f) != 0) return nullptr;
    return bank;
}

}  // namespace sf_test
