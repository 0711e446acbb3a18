// Sample playback over a whole real song: "Soundfont Player" plays an
// openmsx song (package openttd-openmsx) on the real bank TimGM6mb (package
// timgm6mb-soundfont, mono samples only) in a 32-voice container, and its
// first 20 seconds on FluidR3 (package fluid-soundfont-gm, with stereo
// pairs); "Soundfont Oscillator" plays TimGM6mb's organ (mono) and
// FluidR3's first stereo program with a fixed and a gliding pitch; "Wave
// Player" plays the TimGM6mb song's mix back from 16-bit stereo and float
// mono files at 5 V, at 5.5 V and with a streaming pitch.
//
// Each render is summed up by a 64-bit FNV-1a hash of its samples' bits.
// The hashes were recorded from the plain per-sample loops that the SSE2
// playback routines replaced; the routines keep the sums' order, so every
// sample is bit-identical (tolerance 0). The pitch steps and envelopes go
// through the C library's exp2, so glibc (native) and mingw-w64 (Windows)
// each have their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "modules/files/ug_osc_sf.h"
#include "modules/files/ug_sample_player2.h"
#include "modules/files/ug_soundfont_user.h"
#include "modules/files/ug_wave_in.h"
#include "tests/dsp/dsp_support.h"
#include "tests/files/media_rig.h"
#include "tests/files/sf2_fixtures.h"
#include "tests/midi/voice_rig.h"
#include "tests/support/wave_builder.h"
#include "tools/testhost/smf_reader.h"

namespace playback_render_test {

namespace {

#ifdef _WIN32
#define KV_ROOT "Z:"  // the machine's root under Wine
#define KV_SEP "\\"
#else
#define KV_ROOT ""
#define KV_SEP "/"
#endif
constexpr const char* kBank = KV_ROOT KV_SEP "usr" KV_SEP "share" KV_SEP "sounds" KV_SEP "sf2" KV_SEP "TimGM6mb.sf2";
constexpr const char* kFluid = KV_ROOT KV_SEP "usr" KV_SEP "share" KV_SEP "sounds" KV_SEP "sf2" KV_SEP "FluidR3_GM.sf2";
constexpr const char* kSong = KV_ROOT KV_SEP "usr" KV_SEP "share" KV_SEP "games" KV_SEP "openttd" KV_SEP "baseset" KV_SEP
                              "openmsx" KV_SEP "train_filled_with_cash.mid";

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const float* x, int n) {
        for (int i = 0; i < n; ++i) {
            uint32_t b;
            std::memcpy(&b, x + i, 4);
            for (int k = 0; k < 4; ++k) h = (h ^ ((b >> (8 * k)) & 0xFFu)) * 1099511628211ull;
        }
    }
};

Bytes read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The song through "Soundfont Player": the hash of every voice's outputs,
// and the mix of the voices (left, right).
struct SongRender {
    uint64_t hash = 0;
    std::vector<float> left, right;
};

SongRender render_song(const Bytes& bank, const std::vector<TimedMidi>& song, uint32_t frames) {
    sf_test::TestSoundfontDoc doc;
    doc.bank = sf_test::load_bank(bank).release();
    doc.bank->add_ref();
    auto* player = new ug_sample_player2();
    player->set_document(&doc);
    SongRender out;
    Fnv fnv;
    {
        notes_test::VoiceRig rig(player, 32);
        for (const TimedMidi& m : song) rig.midi->add(static_cast<uint32_t>(m.frame), m.bytes[0], m.bytes[1], m.bytes[2]);
        rig.start();
        constexpr int B = notes_test::VoiceRig::kBlock;
        float l[B], r[B];
        while (rig.master.master_clock() < frames) {
            rig.master.run_sub_blocks(B);
            std::fill_n(l, B, 0.0f);
            std::fill_n(r, B, 0.0f);
            for (int v = 0; v < rig.voice_count(); ++v) {
                const float* vl = rig.voice_source(v)->get_plug(ug_sample_player2::PN_LEFT)->get_buffer();
                const float* vr = rig.voice_source(v)->get_plug(ug_sample_player2::PN_RIGHT)->get_buffer();
                fnv.add(vl, B);
                fnv.add(vr, B);
                for (int i = 0; i < B; ++i) {
                    l[i] += vl[i];
                    r[i] += vr[i];
                }
            }
            out.left.insert(out.left.end(), l, l + B);
            out.right.insert(out.right.end(), r, r + B);
        }
    }
    out.hash = fnv.h;
    return out;
}

// Two programs of the bank through "Soundfont Oscillator": notes every
// half second, the pitch fixed, then gliding.
uint64_t render_oscillator(const Bytes& bank, int program, bool glide) {
    using O = ug_osc_sf;
    sf_test::TestSoundfontDoc doc;
    doc.bank = sf_test::load_bank(bank).release();
    doc.bank->add_ref();
    doc.programs[0] = program;
    bench::Rig rig(16);
    using dsp_test::FunctionSource;
    auto* gate = rig.root->add(new FunctionSource({{0, ST_RUN, [](uint32_t t) { return (t % 22050) < 18000 ? 0.5f : 0.0f; }}}), 5);
    FunctionSource* pitch =
        glide ? rig.root->add(new FunctionSource({{0, ST_RUN, [](uint32_t t) {
                                  return static_cast<float>(0.45 + 0.1 * std::sin(t * 2e-4));
                              }}}),
                              5)
              : rig.root->add(new FunctionSource(dsp_test::constant(0.5f + 3.0f / 120.0f, false)), 5);
    auto* osc = rig.root->add(new O(), 2);
    osc->set_document(&doc);
    ug_base::connect_plugs(gate->out(), osc->get_plug(O::PN_GATE));
    ug_base::connect_plugs(pitch->out(), osc->get_plug(O::PN_PITCH));
    dsp_test::set_input(osc, O::PN_PATCH, std::to_string(program));
    dsp_test::apply_defaults(osc);
    rig.open();
    Fnv fnv;
    for (int b = 0; b < 44100 * 4 / 16; ++b) {
        rig.master.run_sub_blocks(16);
        fnv.add(osc->get_plug(O::PN_LEFT)->get_buffer(), 16);
        fnv.add(osc->get_plug(O::PN_RIGHT)->get_buffer(), 16);
    }
    return fnv.h;
}

// The file through "Wave Player" at a pitch: 0 at 5 V, 1 at 5.5 V, 2
// streaming around 5 V.
uint64_t render_wave(const Bytes& file, int pitch, uint32_t frames) {
    using W = ug_wave_in;
    media_test::MediaRig r(44100.0f, 64);
    r.app.media.memory["in.wav"] = file;
    auto* player = r.add(new ug_wave_player(), 2);
    using dsp_test::FunctionSource;
    if (pitch == 1) dsp_test::set_input(player, W::PN_PITCH, "5.5");
    if (pitch == 2)
        ug_base::connect_plugs(r.add(new FunctionSource({{0, ST_RUN, [](uint32_t t) {
                                        return static_cast<float>(0.5 + 0.03 * std::sin(t * 1e-4));
                                    }}}),
                                     5)
                                   ->out(),
                               player->get_plug(W::PN_PITCH));
    dsp_test::set_input(player, W::PN_FILE_NAME, "in.wav");
    dsp_test::apply_defaults(player);
    r.open();
    Fnv fnv;
    double energy = 0;
    uint32_t last = 0;
    for (uint32_t t = 0; t < frames; t += 64) {
        r.rig.master.run_sub_blocks(64);
        const float* l = player->get_plug(W::PN_LEFT)->get_buffer();
        fnv.add(l, 64);
        fnv.add(player->get_plug(W::PN_RIGHT)->get_buffer(), 64);
        for (int i = 0; i < 64; ++i) {
            energy += l[i] * l[i];
            if (l[i] != 0.0f) last = t + static_cast<uint32_t>(i);
        }
    }
    EXPECT_GT(energy, 1.0) << "pitch " << pitch;
    EXPECT_GT(last, frames / 2) << "pitch " << pitch;
    return fnv.h;
}

// The first program whose zone of key 60 is a stereo pair.
int first_stereo_program(const Bytes& bank) {
    auto b = sf_test::load_bank(bank).release();
    b->add_ref();
    ug_soundfont_user v;
    v.hold_bank(b);
    SoundFontBank::release(b);
    for (int p = 0; p < 128; ++p) {
        v.bank()->sf2_set_bank(0, 0);
        v.bank()->sf2_set_program(0, p);
        v.soundfont_start_zone(0, 60, 100);
        if (v.zone() && !v.is_rom() && v.is_stereo()) return p;
    }
    return -1;
}

struct Hashes {
    uint64_t song = 0, fluid_song = 0;
    uint64_t osc[4] = {};
    uint64_t wave[6] = {};
};

Hashes render_everything(const Bytes& bank, const Bytes& fluid, const std::vector<TimedMidi>& song, uint32_t frames) {
    Hashes h;
    const SongRender s = render_song(bank, song, frames);
    h.song = s.hash;
    h.fluid_song = render_song(fluid, song, 44100 * 20).hash;
    const int stereo = first_stereo_program(fluid);
    EXPECT_GE(stereo, 0) << "FluidR3 has a stereo program";
    for (int i = 0; i < 4; ++i)
        h.osc[i] = i < 2 ? render_oscillator(bank, 16, i % 2 != 0) : render_oscillator(fluid, stereo, i % 2 != 0);
    std::vector<int16_t> pcm;
    std::vector<float> mono;
    for (size_t i = 0; i < s.left.size(); ++i) {
        pcm.push_back(static_cast<int16_t>(std::lrint(std::clamp(s.left[i] * 8000.0f, -32768.0f, 32767.0f))));
        pcm.push_back(static_cast<int16_t>(std::lrint(std::clamp(s.right[i] * 8000.0f, -32768.0f, 32767.0f))));
        mono.push_back(s.left[i] - s.right[i] * 0.5f);
    }
    WaveLayout stereo16;
    stereo16.channels = 2;
    stereo16.data = pcm16(pcm);
    WaveLayout mono_float;
    mono_float.tag = 3;
    mono_float.bits = 32;
    mono_float.data = float32(mono);
    for (int p = 0; p < 3; ++p) {
        h.wave[p] = render_wave(wave_file(stereo16), p, frames);
        h.wave[3 + p] = render_wave(wave_file(mono_float), p, frames);
    }
    return h;
}

// The hashes of the plain per-sample loops, with glibc's exp2 (native) and
// with mingw-w64's (the Windows builds).
#ifdef _WIN32
const Hashes kPlainLoops = {0x924f612281a6d25bull, 0xd0e04b74f7417a9bull,
                            {0x32e2d88c76dc2053ull, 0x2f9281dca1e2cd63ull, 0x77235994e9e8bf9full, 0x01efca7e0526d3a3ull},
                            {0xf5cf800ece79a3fbull, 0xd51c4c57afc4c487ull, 0x8ae46606cfb2eb27ull, 0x90d4c7ab340e48c3ull,
                             0x94abe50e347db31bull, 0x06033caed2ae54ffull}};
#else
const Hashes kPlainLoops = {0xe2ddeb0482907707ull, 0x04dc3322191dedc3ull,
                            {0x7f5421bfefde1dafull, 0xa7d7bbe325f80723ull, 0x2b09a082e920d1d3ull, 0x7e99960a0f765c4bull},
                            {0x5bfd50b8187455b3ull, 0xd51c4c57afc4c487ull, 0x8ae46606cfb2eb27ull, 0xf02fc71fe92496e3ull,
                             0x94abe50e347db31bull, 0x06033caed2ae54ffull}};
#endif

TEST(PlaybackRender, RealSongGivesTheSamplesOfThePlainLoops) {
    for (const char* path : {kBank, kFluid, kSong})
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    std::printf("reading the real banks %s, %s and the real song %s\n", kBank, kFluid, kSong);
    SmfSong song;
    std::string error;
    ASSERT_TRUE(smf_read_file(kSong, song, error)) << error;
    const uint32_t frames = static_cast<uint32_t>((song.length_seconds + 2.0) * 44100.0);
    const Hashes h = render_everything(read_all(kBank), read_all(kFluid), smf_to_timed(song, 44100.0), frames);
    std::printf("song %.1f s: %016llx, on FluidR3 %016llx\n", song.length_seconds, static_cast<unsigned long long>(h.song),
                static_cast<unsigned long long>(h.fluid_song));
    for (uint64_t x : h.osc) std::printf("oscillator %016llx\n", static_cast<unsigned long long>(x));
    for (uint64_t x : h.wave) std::printf("wave %016llx\n", static_cast<unsigned long long>(x));
    const Hashes& want = kPlainLoops;
    EXPECT_EQ(h.song, want.song) << "the song on TimGM6mb";
    EXPECT_EQ(h.fluid_song, want.fluid_song) << "the song on FluidR3";
    const char* osc[4] = {"the organ, fixed", "the organ, gliding", "stereo, fixed", "stereo, gliding"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.osc[i], want.osc[i]) << "\"Soundfont Oscillator\": " << osc[i];
    const char* wave[6] = {"16-bit stereo at 5 V", "16-bit stereo at 5.5 V", "16-bit stereo, streaming pitch",
                           "float mono at 5 V",   "float mono at 5.5 V",   "float mono, streaming pitch"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(h.wave[i], want.wave[i]) << "\"Wave Player\": " << wave[i];
}

}  // namespace

}  // namespace playback_render_test
