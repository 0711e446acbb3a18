// The SoundFont voice core: where a zone starts, how the read position
// steps through its sample and loop, and the 8-tap interpolation. A ramp
// sample (frame k holds k) reveals every position.
#include "modules/files/ug_soundfont_user.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/sinc_table.h"
#include "tests/engine/test_bench.h"
#include "tests/files/plain_interpolation.h"
#include "tests/files/sf2_fixtures.h"

namespace soundfont_voice_test {

using namespace sf_test;

namespace {

const sinc_pair_table* sinc_table() { return &sinc_interpolation_pairs(); }

// A bank of one ramp sample (frames 0 .. n-1, loop 100..200) whose only
// zone carries the given generators.
struct RampVoice {
    // Builds the smallest bank that can sound: one sample, one instrument, one preset at bank 0,
    // program 0. The caller's generators go in first and the sample generator is appended last,
    // because in a SoundFont zone it has to be the final one.
    explicit RampVoice(std::vector<Sf2Gen> gens, int frames = 1000) {
        Sf2Bank b;
        Sf2Sample ramp = Sf2Sample::ramp("ramp", frames);
        ramp.loop_start = 100;
        ramp.loop_end = 200;
        b.add_sample(ramp);
        gens.push_back(gen_sample(0));
        b.add_instrument("i", {{gens}});
        b.add_preset("p", 0, 0, {{{gen_instrument(0)}}});
        // The smart pointer gives up the bank and reference counting takes over. The constructor
        // takes a reference, the voice adds its own in hold_bank, and then the constructor's is
        // dropped. Without that first reference nothing would own the bank while its program is
        // being set.
        bank = load_bank(b.write()).release();
        bank->add_ref();
        bank->sf2_set_bank(0, 0);
        bank->sf2_set_program(0, 0);
        voice.hold_bank(bank);
        SoundFontBank::release(bank);  // the voice holds it now
        voice.set_interpolation_table(sinc_table());
    }
    // A phase of minus one step makes the first sf_step land exactly on the start frame. Positions
    // count 1 << 24 per frame in 32 unsigned bits, so at ratio 1 the phase is 0xFF000000, and
    // adding the step 0x01000000 wraps it to 0 with no frame skipped.
    void start(double frames_per_sample) {
        voice.soundfont_start_zone(0, 60, 100);
        voice.set_step(ug_soundfont_user::step_for_ratio(frames_per_sample));
        voice.set_phase(0u - voice.step());
    }
    // The frame index of the read position.
    long frame() const { return voice.position() - voice.bank()->sample_data(); }
    // The voice's reference is what keeps the bank alive, so this pointer must not be released
    // again.
    SoundFontBank* bank = nullptr;
    ug_soundfont_user voice;
};

TEST(SoundFontVoice, OneFramePerSampleFromMinusTheStepPlaysTheFramesInOrder) {
    RampVoice r({});
    r.start(1.0);
    ASSERT_TRUE(r.voice.zone());
    EXPECT_EQ(r.voice.step(), 1u << 24);
    for (int i = 0; i < 1000; ++i) {
        // Frame k holds the value k, so the output times 2^17 = 131072 is the frame number itself.
        // A skipped or repeated frame would be off by a whole unit, far beyond the tolerance.
        ASSERT_TRUE(r.voice.sf_step(true));
        // At the fraction 0 only the current frame counts: 2^-17 per unit.
        ASSERT_NEAR(r.voice.sf_interpolate(r.voice.position(), r.voice.phase()) * 131072.0f, static_cast<float>(i), 1e-3)
            << i;
    }
    // The loop used up 1000 steps for frames 0 to 999, the first of them landing on frame 0, so
    // this one is the first past the end.
    EXPECT_FALSE(r.voice.sf_step(true)) << "mode 0 ends at the sample's end";
}

TEST(SoundFontVoice, LoopModeOneWrapsKeepingTheOvershoot) {
    RampVoice r({gen(SF2_SAMPLE_MODES, 1)});
    r.start(3.5);
    EXPECT_TRUE(r.voice.loops());
    double p = 0.0;  // the exact position
    for (int i = 0; i < 400; ++i) {
        if (i > 0) p += 3.5;
        // Follows the wrap in exact arithmetic: 57 steps of 3.5 reach 199.5, and the next gives
        // 203, which becomes 103 and not 100. Dropping the overshoot would shift the pitch a
        // little at every pass. A step of 3.5 has no rounding error, so the frames can be compared
        // for equality.
        if (p >= 200.0) p = 100.0 + std::fmod(p - 200.0, 100.0);
        ASSERT_TRUE(r.voice.sf_step(false)) << "mode 1 loops after the release too";
        ASSERT_EQ(r.frame(), static_cast<long>(p)) << i;
    }
}

// While held, the first 200 steps cover frames 0 to 199 and each further 100 steps one pass of the
// loop. The wraps fall on steps 201, 301 and 401, so 500 steps give three and stop on frame 199.
// After the release, 800 steps lead through frames 200 to 999, and 199 + 800 = 999.
TEST(SoundFontVoice, LoopModeThreeLoopsWhileHeldThenPlaysToTheEnd) {
    RampVoice r({gen(SF2_SAMPLE_MODES, 3)});
    r.start(1.0);
    int wraps = 0;
    long last = -1;
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(r.voice.sf_step(true));
        if (r.frame() < last) ++wraps;
        last = r.frame();
        ASSERT_LT(r.frame(), 200);
    }
    EXPECT_EQ(wraps, 3);
    int steps = 0;
    while (r.voice.sf_step(false)) ++steps;
    EXPECT_GT(last + steps, 998) << "released: past the loop to the end";
    RampVoice two({gen(SF2_SAMPLE_MODES, 2)});
    two.start(1.0);
    EXPECT_FALSE(two.voice.loops()) << "mode 2 plays once, as mode 0";
}

// Offsets add to the sample's own points: in the "offsets" row 0 + 10, 1000 - 10, 100 + 5 and 200
// + 5. Start and end are held within the sample. A loop that is empty, inverted or out of range is
// dropped and the voice plays once, as with a loop end moved by -100 onto the loop start at 100.
TEST(SoundFontVoice, OffsetsAndLoopPointsStayInsideTheSample) {
    struct Case {
        const char* what;
        std::vector<Sf2Gen> gens;
        long start, end, loop_start, loop_end;
        bool loops;
    } cases[] = {
        {"plain", {gen(SF2_SAMPLE_MODES, 1)}, 0, 1000, 100, 200, true},
        {"offsets", {gen(SF2_SAMPLE_MODES, 1), gen(0, 10), gen(1, -10), gen(2, 5), gen(3, 5)}, 10, 990, 105, 205, true},
        {"start beyond the end", {gen(0, 20000), gen(4, 3)}, 1000, 1000, 1000, 1000, false},
        {"end before the start", {gen(1, -30000), gen(12, -2)}, 0, 0, 0, 0, false},
        {"loop beyond the end", {gen(SF2_SAMPLE_MODES, 1), gen(45, 1), gen(50, 2)}, 0, 1000, 1000, 1000, false},
        {"empty loop", {gen(SF2_SAMPLE_MODES, 1), gen(3, -100)}, 0, 1000, 100, 1000, false},
        {"inverted loop", {gen(SF2_SAMPLE_MODES, 3), gen(2, 150)}, 0, 1000, 250, 1000, false},
    };
    for (const Case& c : cases) {
        RampVoice r(c.gens);
        r.start(1.0);
        const int16_t* s = r.voice.bank()->sample_data();
        EXPECT_EQ(r.voice.position() - s, c.start) << c.what;
        EXPECT_EQ(r.voice.end() - s, c.end) << c.what;
        EXPECT_EQ(r.voice.loops(), c.loops) << c.what;
        // The loop columns of the table are compared only for rows that loop. For the others the
        // one rule is that the loop end equals the end.
        if (c.loops) {
            EXPECT_EQ(r.voice.loop_start() - s, c.loop_start) << c.what;
            EXPECT_EQ(r.voice.loop_end() - s, c.loop_end) << c.what;
        } else {
            EXPECT_EQ(r.voice.loop_end(), r.voice.end()) << c.what;
        }
        // It plays to its end without a read outside the block.
        int n = 0;
        // The limit of 5000 stops the rows that loop for good. Rows without a loop have at most
        // 1000 frames to play, so they must finish long before it.
        while (r.voice.sf_step(true) && n < 5000) {
            // The result is dropped on purpose: the call is here for the neighbouring frames it
            // reads at the first and last positions.
            r.voice.sf_interpolate(r.voice.position(), r.voice.phase());
            ++n;
        }
        if (!c.loops) {
            EXPECT_LT(n, 5000) << c.what;
        }
    }
}

// The block routine against the plain loop it replaced (step, end or
// wrap, level, interpolate, sample by sample) on a noise sample with a
// loop and on the stereo pair, through note releases and the end, in
// blocks of many lengths: the same samples, bit for bit (tolerance 0).
TEST(SoundFontVoice, BlockRenderGivesThePlainLoopsSamples) {
    plain_test::PlainKernel plain;
    Sf2Bank b;
    Sf2Sample noise;
    noise.name = "noise";
    std::mt19937 g(11);
    // The upper half of each 32-bit random number fills the whole 16-bit range, and the fixed seed
    // gives the same noise on every run.
    for (int i = 0; i < 3000; ++i) noise.frames.push_back(static_cast<int16_t>(g() >> 16));
    noise.loop_start = 700;
    noise.loop_end = 1300;
    b.add_sample(noise);
    // Instruments 0, 1 and 2 get the loop modes 0, 1 and 3, so a program number in the table below
    // is not the mode: program 2 of the noise bank is mode 3.
    for (int mode : {0, 1, 3}) b.add_instrument("i", {{{gen(SF2_SAMPLE_MODES, mode), gen_sample(0)}}});
    b.add_preset("mode 0", 0, 0, {{{gen_instrument(0)}}});
    b.add_preset("mode 1", 1, 0, {{{gen_instrument(1)}}});
    b.add_preset("mode 3", 2, 0, {{{gen_instrument(2)}}});
    const Bytes noise_bank = b.write();
    const Bytes pair_bank = test_bank().write();
    struct Case {
        const char* what;
        const Bytes* bank;
        int program;
        double frames_per_sample;  // 0: a different step each sample
    } cases[] = {
        {"mode 0", &noise_bank, 0, 1.37}, {"mode 0, a frame a sample", &noise_bank, 0, 1.0},
        {"mode 1", &noise_bank, 1, 3.5},  {"mode 1, slow", &noise_bank, 1, 0.031},
        {"mode 3", &noise_bank, 2, 2.2},  {"mode 3, the largest step", &noise_bank, 2, 300.0},
        {"mode 1, streaming", &noise_bank, 1, 0.0}, {"stereo pair", &pair_bank, 2, 1.9},
        {"stereo pair, streaming", &pair_bank, 2, 0.0},
    };
    for (const Case& c : cases) {
        for (int block : {1, 5, 16, 64}) {
            auto bank = load_bank(*c.bank).release();
            bank->add_ref();
            bank->sf2_set_bank(0, 0);
            bank->sf2_set_program(0, c.program);
            ug_soundfont_user fast, slow;
            // Both voices start from the same state on one shared bank, each with its own
            // reference, so any later difference comes from the way they render.
            for (ug_soundfont_user* v : {&fast, &slow}) {
                v->hold_bank(bank);
                v->set_interpolation_table(sinc_table());
                v->soundfont_start_zone(0, 60, 100);
                v->set_step(ug_soundfont_user::step_for_ratio(c.frames_per_sample ? c.frames_per_sample : 1.0));
                v->set_phase(0u - v->step());
            }
            SoundFontBank::release(bank);
            ASSERT_TRUE(fast.zone()) << c.what;
            const bool stereo = fast.is_stereo();
            std::vector<uint32_t> steps(20000);
            // Streaming rows take a new step for each sample, anywhere from 0 to just under 6
            // frames, so standing still is covered too.
            for (uint32_t& s : steps) s = g() % (6u << 24);
            float fast_level = 0.0f, slow_level = 0.0f;
            // A power of two, so up to 20000 additions stay exact in a float and the level brings
            // no rounding differences of its own into the comparison.
            const float increment = 1.0f / 4096;
            int played = 0;
            bool ended = false;
            // The bound also keeps the block inside the 20000 prepared steps.
            while (!ended && played + block <= 20000) {
                // The note is released on a block boundary, because sf_render takes one flag for
                // the whole block. With blocks of 64 the first released block starts at sample 141
                // * 64 = 9024.
                const bool held = played < 9000;
                const uint32_t* st = c.frames_per_sample ? nullptr : steps.data() + played;
                // Filled with -1 so that a sample left unwritten is not mistaken for silence.
                std::vector<float> a(static_cast<size_t>(block), -1.0f), b2(static_cast<size_t>(block), -1.0f);
                const int got = fast.sf_render(held, st, block, fast_level, increment, a.data(), b2.data());
                for (int i = 0; i < block; ++i) {
                    if (st) slow.set_step(st[i]);
                    if (!slow.sf_step(held)) {
                        // sf_render returns how many samples it produced before the end, which
                        // must be the index at which the plain loop stops.
                        ASSERT_EQ(got, i) << c.what << ": the end at the same sample";
                        ended = true;
                        break;
                    }
                    // The level rises before it is applied, so the very first sample already plays
                    // at 1/4096 and not at 0.
                    slow_level += increment;
                    const float va = plain.at(slow.position(), 1, slow.phase(), kSincScaleInt16) * slow_level;
                    const float vb =
                        stereo ? plain.at(slow.partner_position(), 1, slow.phase(), kSincScaleInt16) * slow_level : va;
                    // Compares the bits and not the values, so even 0.0 against -0.0 would fail.
                    // For a mono zone the second output has to equal the first.
                    ASSERT_EQ(std::memcmp(&a[static_cast<size_t>(i)], &va, 4), 0) << c.what << " block " << block << " sample " << played + i;
                    ASSERT_EQ(std::memcmp(&b2[static_cast<size_t>(i)], &vb, 4), 0) << c.what << " block " << block << " sample " << played + i;
                }
                if (!ended) {
                    ASSERT_EQ(got, block) << c.what;
                    ASSERT_EQ(fast.position(), slow.position()) << c.what;
                    ASSERT_EQ(fast.partner_position(), slow.partner_position()) << c.what;
                    ASSERT_EQ(fast.phase(), slow.phase()) << c.what;
                    ASSERT_EQ(fast.step(), slow.step()) << c.what;
                }
                played += block;
            }
            // Testing the program number is enough because only program 1 of the noise bank uses
            // mode 1. The stereo rows use program 2 and end as well.
            EXPECT_EQ(ended, c.program != 1) << c.what << ": mode 1 loops on, the others end";
        }
    }
}

TEST(SoundFontVoice, StereoPairReadsEachSideFromItsOwnSample) {
    auto bank = load_bank(test_bank().write()).release();
    bank->add_ref();
    bank->sf2_set_bank(0, 0);
    bank->sf2_set_program(0, 2);
    ug_soundfont_user v;
    v.hold_bank(bank);
    SoundFontBank::release(bank);
    v.set_interpolation_table(sinc_table());
    v.soundfont_start_zone(0, 60, 100);  // the later zone: the left sample
    ASSERT_TRUE(v.is_stereo());
    EXPECT_STREQ(v.sample_header()->name, "right") << "the main sample is the right one";
    EXPECT_STREQ(v.partner_header()->name, "left");
    const int16_t* s = v.bank()->sample_data();
    EXPECT_EQ(v.position() - s, static_cast<long>(v.sample_header()->start));
    EXPECT_EQ(v.partner_position() - s, static_cast<long>(v.partner_header()->start));
    v.set_step(ug_soundfont_user::step_for_ratio(1.0));
    v.set_phase(0u - v.step());
    // Both sides share one phase and step, so the distance between their read positions must stay
    // what it was at the start.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(v.sf_step(true));
        ASSERT_EQ(v.partner_position() - v.position(), static_cast<long>(v.partner_header()->start) -
                                                           static_cast<long>(v.sample_header()->start));
    }
}

// Banks the audio thread lets go are released on the GUI thread, by the
// one refresh it asks the application for; the bank held goes with the
// object.
TEST(SoundFontVoice, BanksLetGoAreReleasedOnTheGuiThread) {
    bench::TestApplication app;
    SoundFontBank* banks[3];
    for (SoundFontBank*& b : banks) {
        b = load_bank(test_bank().write()).release();
        b->add_ref();
    }
    {
        ug_soundfont_user v;
        for (SoundFontBank* b : banks) {
            v.hold_bank(b, &app);
            // Drops the test's own reference through a copy, so the address in banks stays at hand
            // for the checks below. From here on the voice alone keeps the bank alive.
            SoundFontBank* mine = b;
            SoundFontBank::release(mine);
        }
        EXPECT_EQ(banks[0]->ref_count(), 1) << "still alive: let go, not released";
        EXPECT_EQ(banks[1]->ref_count(), 1);
        EXPECT_EQ(v.retired_banks(), 2);
        ASSERT_EQ(app.gui_tasks.size(), 1u) << "one refresh for both";
        // Runs by hand what the GUI thread would do. This frees the first two banks, so their
        // pointers must not be followed any more.
        app.gui_tasks[0]->Refresh();
        EXPECT_EQ(v.retired_banks(), 0);
        EXPECT_EQ(v.bank(), banks[2]);
        // Holding null lets the third bank go without taking another. The earlier request has been
        // served, so a second one is made, and the list of tasks grows to two.
        v.hold_bank(nullptr, &app);
        EXPECT_EQ(app.gui_tasks.size(), 2u);
        EXPECT_EQ(v.retired_banks(), 1);
    }  // the one let go last goes with the object (a leak check would see it)
}

// The zone is found and marked as ROM, but the read position stays null. Code that starts a voice
// therefore has to look at more than zone() before it steps or interpolates.
TEST(SoundFontVoice, RomZoneIsFoundButNotPrepared) {
    auto bank = load_bank(test_bank().write()).release();
    bank->add_ref();
    bank->sf2_set_bank(0, 1);
    bank->sf2_set_program(0, 0);
    ug_soundfont_user v;
    v.hold_bank(bank);
    SoundFontBank::release(bank);
    v.soundfont_start_zone(0, 60, 100);
    EXPECT_TRUE(v.zone());
    EXPECT_TRUE(v.is_rom());
    EXPECT_FALSE(v.position());
}

TEST(SoundFontVoice, StepsAndInterpolation) {
    // One frame is 1 << 24, so a ratio of 256 would need 2^32 and no longer fit in 32 bits; such
    // ratios are held to kMaxStep. A NaN or a negative ratio gives 0, a voice that stands still.
    EXPECT_EQ(ug_soundfont_user::step_for_ratio(1.0), 1u << 24);
    EXPECT_EQ(ug_soundfont_user::step_for_ratio(256.0), ug_soundfont_user::kMaxStep) << "above 255 frames";
    EXPECT_EQ(ug_soundfont_user::step_for_ratio(1e300), ug_soundfont_user::kMaxStep);
    EXPECT_EQ(ug_soundfont_user::step_for_ratio(std::nan("")), 0u);
    EXPECT_EQ(ug_soundfont_user::step_for_ratio(-2.0), 0u);
    ug_soundfont_user v;
    v.set_interpolation_table(sinc_table());
    // A constant signal must come out the same at every fraction: 32767 / 131072 is 0.249992,
    // within 1e-5 of 0.25. Reading at index 5 of 16 leaves room on both sides for the eight taps.
    std::vector<int16_t> full(16, 32767);
    for (uint32_t phase : {0u, 0x80000u, 0x7FFFFFu, 0xFFFFFFu, 0x5A5A5Au})
        EXPECT_NEAR(v.sf_interpolate(full.data() + 5, phase), 0.25f, 1e-5f) << "every blend sums to one: " << phase;
}

}  // namespace

}  // namespace soundfont_voice_test
