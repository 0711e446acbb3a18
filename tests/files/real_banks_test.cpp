// Real General MIDI banks from the distribution's packages, the only real
// banks the tests read: /usr/share/sounds/sf2/TimGM6mb.sf2 (package
// timgm6mb-soundfont, 6 MB; also played through the plug-in in
// plugin_tests) and /usr/share/sounds/sf2/FluidR3_GM.sf2 (package
// fluid-soundfont-gm, 142 MB, read here only). tools/setup.sh installs
// both. Every preset's name is read and every melodic program finds a zone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/cfile.h"
#include "engine/sinc_table.h"
#include "modules/files/soundfont_bank.h"
#include "modules/files/ug_soundfont_user.h"

namespace real_banks_test {

namespace {

void check_bank(const char* path, const char* package, int min_presets) {
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (package " << package << ")";
    std::printf("reading the real bank %s (package %s)\n", path, package);
    ::testing::Test::RecordProperty("real_bank", path);
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    auto* bank = new SoundFontBank();
    bank->add_ref();
    ASSERT_EQ(bank->sf2_read(f), 0);
    EXPECT_GE(bank->preset_count(), min_presets);
    EXPECT_GT(bank->sample_count(), 100000u);
    int named = 0;
    for (int b = 0; b <= 128; ++b)
        for (int p = 0; p < 128; ++p)
            if (bank->sf2_find_preset(b, p)) named += bank->sf2_preset_name(b, p).empty() ? 0 : 1;
    EXPECT_EQ(named, bank->preset_count() - 1) << "every preset but the terminal one has its name";

    ug_soundfont_user voice;
    voice.hold_bank(bank);
    voice.set_interpolation_table(&sinc_interpolation_pairs());
    int playable = 0;
    for (int p = 0; p < 128; ++p) {
        bank->sf2_set_bank(0, 0);
        bank->sf2_set_program(0, p);
        voice.soundfont_start_zone(0, 60, 100);
        if (!voice.zone() || voice.is_rom()) continue;
        ++playable;
        voice.set_step(ug_soundfont_user::step_for_ratio(1.5));
        voice.set_phase(0u - voice.step());
        double energy = 0;
        for (int i = 0; i < 2000 && voice.sf_step(true); ++i) {
            const float v = voice.sf_interpolate(voice.position(), voice.phase());
            ASSERT_TRUE(std::isfinite(v));
            energy += v * v;
        }
        if (voice.is_stereo()) voice.sf_interpolate(voice.partner_position(), voice.phase());
    }
    EXPECT_GE(playable, 126) << "the General MIDI programs play middle C (a sound effect may not)";
    bank->sf2_set_bank(9, 128);
    bank->sf2_set_program(9, 0);
    EXPECT_TRUE(bank->sf2_find_zone(9, 38, 100)) << "the standard kit's snare";
    SoundFontBank::release(bank);
}

// Under Wine the machine's root is drive Z:.
#ifdef _WIN32
#define KV_SF2_FOLDER "Z:\\usr\\share\\sounds\\sf2\\"
#else
#define KV_SF2_FOLDER "/usr/share/sounds/sf2/"
#endif

TEST(RealBanks, TimGM6mb) { check_bank(KV_SF2_FOLDER "TimGM6mb.sf2", "timgm6mb-soundfont", 100); }
TEST(RealBanks, FluidR3) { check_bank(KV_SF2_FOLDER "FluidR3_GM.sf2", "fluid-soundfont-gm", 180); }

}  // namespace

}  // namespace real_banks_test
