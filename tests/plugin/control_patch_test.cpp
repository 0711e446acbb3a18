// The panel controls of a real patch through the plug-in object: host
// parameters and programs, panel moves and their ramps, host automation,
// MIDI program changes and chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/container.h"
#include "engine/ug_patch_sel.h"
#include "panels/combo.h"
#include "panels/patch_select.h"
#include "panels/slider.h"
#include "panels/text_entry.h"
#include "plugin/patch_plugin_document.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/control_patch.h"

namespace {

CContainer& patch_of(KvVst& plugin) { return static_cast<kv_container_patch*>(plugin.patch_container())->container(); }

template <class T>
T* child(KvVst& plugin, const std::string& title) {
    for (CDocOb* c : patch_of(plugin).children())
        if (auto* t = dynamic_cast<T*>(c); t && t->GetName() == title) return t;
    return nullptr;
}

int32_t parameter_index(TestHost& h, const std::string& name) {
    for (int32_t i = 0; i < h.effect()->numParams; ++i)
        if (h.parameter_name(i).text == name) return i;
    return -1;
}

// Renders `frames` in host blocks; returns the outputs.
std::vector<std::vector<float>> play(TestHost& h, int64_t frames, std::vector<TimedMidi> midi = {}) {
    RenderJob job;
    job.frames = frames;
    job.midi = std::move(midi);
    RenderResult r = h.render(job);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.non_finite, 0);
    return r.outputs;
}

class ControlPatchTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        install_patch_document_factory();
        dat = std::make_unique<DatFile>(write_control_patch());
        ASSERT_TRUE(dat->written());
    }
    void TearDown() override {
        dat.reset();
        PluginTest::TearDown();
    }
    std::unique_ptr<DatFile> dat;
};

}  // namespace

TEST_F(ControlPatchTest, PublishesProgramsAndParametersByName) {
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(h.effect()->numPrograms, kControlPatchPrograms);
    for (int32_t p = 0; p < kControlPatchPrograms; ++p)
        EXPECT_EQ(h.program_name_indexed(p).text, control_patch_program_name(p));
    for (const char* name : {"Level", "Offset", "Tone", "Wave"}) {
        const int32_t i = parameter_index(h, name);
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(h.can_be_automated(i), 1) << name;
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// Each program's stored values on the outputs; a button appearance snaps
// its stored 3 V to 0 V; the list entry picks the oscillator's waveform.
TEST_F(ControlPatchTest, ProgramsSetEveryControl) {
    TestHost h;
    KvVst* plugin = load_at(h, 44100.0, 256);
    ASSERT_TRUE(plugin);
    h.resume();
    for (int32_t p : {0, 3, 9, 15}) {
        h.set_program(p);
        const auto out = play(h, 1024);
        ASSERT_EQ(out.size(), static_cast<size_t>(kControlPatchOutputs));
        EXPECT_FLOAT_EQ(out[0].back(), static_cast<float>(control_patch_level(p) * 0.1)) << p;
        EXPECT_FLOAT_EQ(out[1].back(), 0.0f) << p;
        EXPECT_FLOAT_EQ(out[2].back(), static_cast<float>(control_patch_tone(p) * 0.1)) << p;
        EXPECT_EQ(child<Ctl_Combo>(*plugin, "Wave")->control_get_int(-1), control_patch_wave(p));
    }
    h.suspend();
}

// A panel move with the Knob appearance at 48 kHz glides over 1500
// samples; with a Button appearance over 4; a program change steps.
TEST_F(ControlPatchTest, PanelMovesRampAndProgramChangesStep) {
    TestHost h;
    KvVst* plugin = load_at(h, 48000.0, 500);
    ASSERT_TRUE(plugin);
    h.resume();
    play(h, 1000);
    Ctl_Slider* level = child<Ctl_Slider>(*plugin, "Level");
    Ctl_Slider* offset = child<Ctl_Slider>(*plugin, "Offset");
    ASSERT_TRUE(level && offset);
    level->SetDoubleValue(-1, 10.0);  // from 0 V
    offset->SetDoubleValue(-1, 9.0);  // snaps to 10 V
    const auto out = play(h, 2000);
    // The move starts with the block after the edit.
    EXPECT_NEAR(out[0][0], 1.0f / 1500.0f, 1e-6f);
    EXPECT_NEAR(out[0][749], 0.5f, 1e-4f);
    EXPECT_LT(out[0][1498], 1.0f);
    EXPECT_FLOAT_EQ(out[0][1499], 1.0f);
    EXPECT_FLOAT_EQ(out[1][0], 0.25f);
    EXPECT_FLOAT_EQ(out[1][3], 1.0f);

    // The program change reaches the controls at a sub-block's end: one
    // step from the old value to the new.
    h.set_program(4);
    const auto stepped = play(h, 1000);
    const float target = static_cast<float>(control_patch_level(4) * 0.1);
    size_t k = 0;
    while (k < stepped[0].size() && stepped[0][k] != target) ++k;
    ASSERT_GT(k, 0u);
    ASSERT_LT(k, 500u);
    EXPECT_FLOAT_EQ(stepped[0][k - 1], 1.0f);
    EXPECT_FLOAT_EQ(stepped[0].back(), target);
    h.suspend();
}

// Host automation every 32 samples: the output follows at that sample,
// and the host reads back what it set.
TEST_F(ControlPatchTest, HostAutomationReachesTheSoundAtItsSample) {
    TestHost h;
    KvVst* plugin = load_at(h, 44100.0, 32);
    ASSERT_TRUE(plugin);
    const int32_t tone = parameter_index(h, "Tone");
    ASSERT_GE(tone, 0);
    h.resume();
    play(h, 64);
    float last = play(h, 32)[2].back();
    for (int step = 0; step < 8; ++step) {
        const float x = static_cast<float>((step + 1) % 2);
        h.set_parameter(tone, x);
        EXPECT_FLOAT_EQ(h.get_parameter(tone), x);
        const auto out = play(h, 32);
        // The glide toward the new value starts at the block's first sample.
        const float expected = (x * 10.0f - 5.0f) * 0.1f;
        EXPECT_GT((out[2][0] - last) * (expected - last), 0.0f) << step;
        last = out[2].back();
    }
    h.idle();
    h.suspend();
    (void)plugin;
}

// MIDI program change 5 switches the container and the host hears of it;
// 128 and above are no program; the panel's change goes out on "MIDI Out".
TEST_F(ControlPatchTest, PatchSelectFollowsMidiProgramChanges) {
    TestHost h;
    KvVst* plugin = load_at(h, 44100.0, 256);
    ASSERT_TRUE(plugin);
    h.resume();
    play(h, 256, {{10, {0xC0, 5, 0}}});
    h.idle();
    EXPECT_EQ(patch_of(*plugin).GetCurrentProgram(), 5);
    EXPECT_EQ(h.get_program(), 5);
    EXPECT_GE(h.calls(42), 1);  // audioMasterUpdateDisplay
    const auto out = play(h, 2048);
    EXPECT_FLOAT_EQ(out[0].back(), static_cast<float>(control_patch_level(5) * 0.1));
    h.suspend();
}

// Programs changed faster than the engine runs: each reaches the engine
// with its own number (in order on "MIDI Out") and the controls play the
// last one's values; a value edited in one program and then left for
// another is the other's that plays.
TEST_F(ControlPatchTest, QuickProgramChangesReachTheEngineWithTheirNumbers) {
    TestHost h;
    KvVst* plugin = load_at(h, 44100.0, 256);
    ASSERT_TRUE(plugin);
    h.resume();
    play(h, 256);
    h.clear_records();
    h.set_program(3);
    h.set_program(9);
    h.set_program(12);
    auto out = play(h, 1024);
    std::vector<int> sent;
    for (const HostMidiOut& m : h.midi_out())
        if ((m.bytes[0] & 0xF0) == 0xC0) sent.push_back(m.bytes[1]);
    EXPECT_EQ(sent, (std::vector<int>{3, 9, 12}));
    EXPECT_FLOAT_EQ(out[0].back(), static_cast<float>(control_patch_level(12) * 0.1));
    EXPECT_FLOAT_EQ(out[2].back(), static_cast<float>(control_patch_tone(12) * 0.1));
    EXPECT_FLOAT_EQ(out[4].back(), static_cast<float>(control_patch_depth(12) * 0.1));

    Ctl_Slider* level = child<Ctl_Slider>(*plugin, "Level");
    ASSERT_TRUE(level);
    level->SetDoubleValue(-1, 1.0);  // program 12's value
    h.set_program(2);
    out = play(h, 4096);
    EXPECT_FLOAT_EQ(out[0].back(), static_cast<float>(control_patch_level(2) * 0.1));
    EXPECT_DOUBLE_EQ(level->GetDoubleValue(12), 1.0);
    h.set_program(12);
    out = play(h, 4096);
    EXPECT_FLOAT_EQ(out[0].back(), 0.1f);
    h.suspend();
}

// "Depth" maps the host's 0..1 onto its own -5..5 V and keeps the stored
// value of the loaded program; "Meter" reports what Depth plays to the
// host as an output parameter.
TEST_F(ControlPatchTest, PatchParametersFollowTheirRange) {
    TestHost h;
    KvVst* plugin = load_at(h, 44100.0, 256);
    ASSERT_TRUE(plugin);
    const int32_t depth = parameter_index(h, "Depth");
    const int32_t meter = parameter_index(h, "Meter");
    ASSERT_GE(depth, 0);
    ASSERT_GE(meter, 0);
    EXPECT_FLOAT_EQ(h.get_parameter(depth), 0.1f) << "-4 V of -5..5 V";
    h.resume();
    EXPECT_FLOAT_EQ(play(h, 1024)[4].back(), -0.4f);

    h.set_parameter(depth, 0.75f);  // 2.5 V, gliding over 44100 / 32 samples
    auto out = play(h, 2048);
    EXPECT_NEAR(out[4][688], -0.4f + 0.65f * 0.5f, 1e-3f);
    EXPECT_LT(out[4][1300], 0.25f);
    EXPECT_FLOAT_EQ(out[4].back(), 0.25f);
    play(h, 2048);
    h.idle();
    EXPECT_NEAR(h.get_parameter(meter), 0.75f, 1e-5f) << "2.5 V of -5..5 V";

    h.set_program(15);
    EXPECT_NEAR(h.get_parameter(depth), 0.85f, 1e-6f) << "3.5 V of -5..5 V";
    out = play(h, 1024);
    EXPECT_FLOAT_EQ(out[4].back(), 0.35f);
    h.suspend();
    (void)plugin;
}

// A bank chunk carries every control's value of every program into a
// fresh instance.
TEST_F(ControlPatchTest, ChunkRestoresEveryValueInAFreshInstance) {
    std::vector<uint8_t> bank;
    {
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        h.set_program(2);
        h.set_parameter(parameter_index(h, "Level"), 0.9f);
        h.set_parameter(parameter_index(h, "Wave"), 1.0f);
        h.set_program(7);
        h.set_parameter(parameter_index(h, "Tone"), 0.1f);
        h.set_program_name("Renamed");
        bank = h.get_chunk(false);
        ASSERT_FALSE(bank.empty());
    }
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    h.set_chunk(bank, false);  // answers 0, as hosts expect of it
    EXPECT_EQ(h.program_name_indexed(7).text, "Renamed");
    Ctl_Slider* level = child<Ctl_Slider>(*plugin, "Level");
    Ctl_Slider* tone = child<Ctl_Slider>(*plugin, "Tone");
    Ctl_Combo* wave = child<Ctl_Combo>(*plugin, "Wave");
    ASSERT_TRUE(level && tone && wave);
    EXPECT_DOUBLE_EQ(level->GetDoubleValue(2), 9.0);
    EXPECT_EQ(wave->control_get_int(2), 6);
    EXPECT_DOUBLE_EQ(tone->GetDoubleValue(7), -4.0);
    for (int32_t p : {0, 5, 15}) {
        if (p == 2 || p == 7) continue;
        EXPECT_DOUBLE_EQ(level->GetDoubleValue(p), control_patch_level(p)) << p;
        EXPECT_DOUBLE_EQ(tone->GetDoubleValue(p), control_patch_tone(p)) << p;
        EXPECT_EQ(wave->control_get_int(p), control_patch_wave(p)) << p;
    }
    EXPECT_EQ(h.get_chunk(false), bank);
}

// The Patch Select's unit holding a program of 128 or more changes
// nothing.
TEST_F(ControlPatchTest, PatchSelectIgnoresProgramsBeyondTheTable) {
    TestHost h;
    KvVst* plugin = load_at(h, 44100.0, 256);
    ASSERT_TRUE(plugin);
    h.resume();
    play(h, 256);
    Ctl_PatchSel* select = nullptr;
    for (CDocOb* c : patch_of(*plugin).children())
        if (auto* s = dynamic_cast<Ctl_PatchSel*>(c)) select = s;
    ASSERT_TRUE(select);
    auto* unit = dynamic_cast<ug_patch_sel*>(select->engine_object());
    ASSERT_TRUE(unit);
    h.set_program(3);
    unit->set_program(200);
    select->Refresh();
    EXPECT_EQ(patch_of(*plugin).GetCurrentProgram(), 3);
    h.suspend();
}
