// The demo patch end to end: the written document loads as the plug-in
// loads it, its engine plays a chord sequence into eight voices at their
// pitches (a saw through a low-pass that follows the note), and the patch
// falls silent after the last release. The benchmark voice plays too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/cug.h"
#include "document/module_info.h"
#include "document/module_registry.h"
#include "document/patch_document.h"
#include "document/plug.h"
#include "engine/engine_build.h"
#include "engine/ug_container.h"
#include "engine/voice.h"
#include "tests/demo/demo_rig.h"
#include "tools/demo_patch/demo_patch.h"
#include "tools/demo_patch/voice_patch.h"

namespace demo_patch_test {

using namespace demo_test;

TEST(DemoPatch, HeaderAndPatchContainer) {
    DemoHost host;
    CKelvortanDocVST doc(&host);
    ASSERT_TRUE(doc.LoadEmbeddedPatch("demo.dll"));
    EXPECT_EQ(doc.file_version(), demo_patch::kFileVersion);
    EXPECT_EQ(doc.id_text(), "KvDm");
    EXPECT_EQ(doc.product_text(), "Kelvortan Demo");
    EXPECT_EQ(doc.vendor_text(), "Kelvortan");
    EXPECT_TRUE(doc.is_synth());
    EXPECT_TRUE(doc.stereo_outputs());
    EXPECT_EQ(doc.program_count(), 8);
    EXPECT_EQ(doc.editor_width(), 580);
    EXPECT_EQ(doc.editor_height(), 104);
    CContainer* patch = doc.FirstSubContainer();
    ASSERT_TRUE(patch);
    CContainer* voice = nullptr;
    for (CUG* m : patch->ModuleChildren())
        if (auto* c = dynamic_cast<CContainer*>(m)) voice = c;
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->GetName(), "Voice");
    EXPECT_EQ(voice->FindPlug("Polyphony")->GetValueText(), "8");
    EXPECT_TRUE(patch->FindMidiInputPlug());
    EXPECT_EQ(patch->CountAudioPlugs(DR_OUT), 2);
    EXPECT_EQ(patch->CountAudioPlugs(DR_IN), 0);
}

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

float note_hz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// Hann-windowed single-bin DFT magnitude, as amplitude of a sine.
double amplitude_at(const std::vector<float>& x, size_t from, size_t n, double hz) {
    const double w = 2.0 * kPi * hz / kRate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
        const double s = x[from + i] * hann;
        re += s * std::cos(w * static_cast<double>(i));
        im -= s * std::sin(w * static_cast<double>(i));
    }
    return 4.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

// The frequency (in cents from `hz`) where the DFT magnitude peaks within half
// a semitone of `hz`.
int peak_cents(const std::vector<float>& x, size_t from, size_t n, double hz) {
    int best = 0;
    double best_a = -1.0;
    for (int c = -50; c <= 50; ++c) {
        const double a = amplitude_at(x, from, n, hz * std::pow(2.0, c / 1200.0));
        if (a > best_a) {
            best_a = a;
            best = c;
        }
    }
    return best;
}

}  // namespace

TEST(DemoPatch, EightVoicesPlayAChordSequenceAndFallSilent) {
    DemoRig rig;
    ASSERT_TRUE(rig.start()) << rig.error;
    ug_container* voices = rig.voice_engine();
    ASSERT_TRUE(voices);
    EXPECT_EQ(voices->voice_count(), demo_patch::kPolyphony);

    struct Chord {
        std::vector<int> notes;
        uint32_t on, off;
    };
    const std::vector<Chord> chords = {
        {{60, 67, 76, 84}, 2205, 24255},
        {{62, 69, 77, 86}, 26460, 48510},
    };
    for (const Chord& c : chords)
        for (int n : c.notes) {
            rig.midi->add(c.on, 0x90, static_cast<uint8_t>(n), 100);
            rig.midi->add(c.off, 0x80, static_cast<uint8_t>(n), 0);
        }
    std::stable_sort(rig.midi->script.begin(), rig.midi->script.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.time_stamp < b.time_stamp; });
    const size_t total = 2 * kRate;
    rig.run(total);
    const std::vector<float>& left = rig.sink->left;
    const std::vector<float>& right = rig.sink->right;
    ASSERT_EQ(left.size(), total);

    // Every note at its pitch, in the sustain of its chord.
    const size_t window = 8192;
    for (const Chord& c : chords) {
        const size_t from = c.on + 6000;
        ASSERT_LT(from + window, c.off);
        double weakest = 1.0;
        for (int n : c.notes) {
            SCOPED_TRACE(n);
            const double a = amplitude_at(left, from, window, note_hz(n));
            EXPECT_GT(a, 0.005);
            weakest = std::min(weakest, a);
            EXPECT_LE(std::abs(peak_cents(left, from, window, note_hz(n))), 3);
        }
        // No note of the other chord sounds: at its pitches the level stays
        // far below this chord's notes (the saw's harmonics may lie close
        // to one: G4's third harmonic is 2 cents from D6).
        const Chord& other = &c == &chords[0] ? chords[1] : chords[0];
        for (int n : other.notes) EXPECT_LT(amplitude_at(left, from, window, note_hz(n)), 0.05 * weakest) << n;
    }
    // Centred: both sides alike.
    for (size_t i = 0; i < total; i += 97) ASSERT_EQ(left[i], right[i]) << i;

    // Silent before the first note, and after the last release's tail:
    // exact zeros; never a denormal.
    for (size_t i = 0; i < chords[0].on; ++i) ASSERT_EQ(left[i], 0.0f) << i;
    size_t last_sound = 0;
    for (size_t i = 0; i < total; ++i) {
        ASSERT_NE(std::fpclassify(left[i]), FP_SUBNORMAL) << i;
        ASSERT_NE(std::fpclassify(right[i]), FP_SUBNORMAL) << i;
        ASSERT_TRUE(std::isfinite(left[i])) << i;
        if (left[i] != 0.0f || right[i] != 0.0f) last_sound = i;
    }
    EXPECT_GT(last_sound, chords[1].off);
    // The release, then the filter after the VCA settling to rest.
    EXPECT_LT(last_sound, chords[1].off + kRate * 6 / 10) << "the release tail ends";

    // No voice hangs: every voice was released and suspended.
    for (int v = 0; v < voices->voice_count(); ++v) {
        SCOPED_TRACE(v);
        EXPECT_FALSE(voices->voice(v)->is_held());
        EXPECT_TRUE(voices->voice(v)->suspended);
    }
}

// The same note again while its last release still sounds: the sounding
// voice is stolen (the new note takes a free voice), its "ADSR" gets the
// fast release and reaches exactly 0 in 14 samples.
TEST(DemoPatch, AStolenVoicesEnvelopeFadesOutFast) {
    DemoRig rig(16);
    ASSERT_TRUE(rig.start()) << rig.error;
    ug_container* voices = rig.voice_engine();
    ASSERT_TRUE(voices);
    const uint32_t off = 20000, again = 20100;
    rig.midi->add(100, 0x90, 60, 100);
    rig.midi->add(off, 0x80, 60, 0);
    rig.midi->add(again, 0x90, 60, 100);
    rig.run(again - 4);
    ug_base* env = rig.envelope_of(0);
    ASSERT_TRUE(env);
    std::vector<float> level;
    for (int i = 0; i < 40; ++i) {
        rig.run(1);
        level.push_back(rig.output_value(env));
    }
    EXPECT_TRUE(voices->voice(0)->fast_release_sent);
    EXPECT_NE(voices->voice(0)->note_off_time, Voice::kHeld);
    ASSERT_GT(level[0], 0.5f) << "still in its slow release";
    size_t fast = 0, zero = 0;
    for (size_t i = 1; i < level.size() && !fast; ++i)
        if (level[i] < level[i - 1] - 0.01f) fast = i;
    for (size_t i = fast; i < level.size() && !zero; ++i)
        if (level[i] == 0.0f) zero = i;
    ASSERT_GT(fast, 0u) << "a fast fade";
    ASSERT_GT(zero, 0u) << "down to exactly 0";
    EXPECT_EQ(zero - fast + 1, 14u);
    for (size_t i = zero; i < level.size(); ++i) EXPECT_EQ(level[i], 0.0f) << i;
    int held = 0;
    for (int v = 0; v < voices->voice_count(); ++v) held += voices->voice(v)->is_held() ? 1 : 0;
    EXPECT_EQ(held, 1) << "the new note in another voice";
}

// The benchmark voice (filtered and plain) loads with its polyphony, plays
// one note at its pitch and every voice when as many notes are held, with
// finite output.
TEST(VoicePatch, PlaysItsVoices) {
    for (bool filtered : {true, false}) {
        SCOPED_TRACE(filtered ? "filtered" : "plain");
        demo_patch::VoicePatchOptions options;
        options.polyphony = 48;
        options.filtered = filtered;
        DemoRig rig(512, demo_patch::write_voice_patch(GetModuleRegistry(), options));
        ASSERT_TRUE(rig.start()) << rig.error;
        ug_container* voices = rig.voice_engine();
        ASSERT_TRUE(voices);
        ASSERT_EQ(voices->voice_count(), 48);
        rig.midi->add(100, 0x90, 57, 100);
        for (int n = 0; n < 47; ++n) rig.midi->add(30000, 0x90, static_cast<uint8_t>(20 + n), 100);
        rig.run(2 * kRate);
        const std::vector<float>& left = rig.sink->left;
        EXPECT_GT(amplitude_at(left, 6000, 16384, 220.0), 0.01);
        EXPECT_LE(std::abs(peak_cents(left, 6000, 16384, 220.0)), 3);
        int held = 0;
        for (int v = 0; v < voices->voice_count(); ++v) held += voices->voice(v)->is_held() ? 1 : 0;
        EXPECT_EQ(held, 48);
        for (size_t i = 0; i < left.size(); ++i) ASSERT_TRUE(std::isfinite(left[i])) << i;
    }
}

}  // namespace demo_patch_test
