// The panel controls of a real patch through the plug-in object: host
// parameters and programs, panel moves and their ramps, host automation,
// MIDI program changes and chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/container.h"
#include "document/programs/fx_file.h"
#include "document/programs/program_chunk.h"
#include "engine/ug_control.h"
#include "engine/ug_patch_sel.h"
#include "panels/combo.h"
#include "panels/patch_select.h"
#include "panels/slider.h"
#include "panels/text_entry.h"
#include "plugin/patch_plugin_document.h"
#include "tests/plugin/plugin_fixture.h"
#include "tools/writers/archive_builder.h"
#include "tests/support/comma_locale.h"
#include "tests/support/control_patch.h"
#include "tests/support/temp_folder.h"

namespace control_patch_test {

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

    // The host's program change reaches the controls with the block after
    // it: one step from the old value to the new at its first sample.
    h.set_program(4);
    const auto stepped = play(h, 1000);
    const float target = static_cast<float>(control_patch_level(4) * 0.1);
    EXPECT_FLOAT_EQ(stepped[0].front(), target);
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

// Programs changed faster than the engine runs: the engine takes the last
// one (it goes out once on "MIDI Out") and the controls play its values; a
// value edited in one program and then left for another is the other's that
// plays.
TEST_F(ControlPatchTest, QuickProgramChangesReachTheEngineAsTheLast) {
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
    EXPECT_EQ(sent, (std::vector<int>{12}));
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
    EXPECT_EQ(h.set_chunk(bank, false), 1);
    EXPECT_EQ(h.program_name_indexed(7).text, "Renamed");
    Ctl_Slider* level = child<Ctl_Slider>(*plugin, "Level");
    Ctl_Slider* tone = child<Ctl_Slider>(*plugin, "Tone");
    Ctl_Combo* wave = child<Ctl_Combo>(*plugin, "Wave");
    ASSERT_TRUE(level && tone && wave);
    // Exactly what the host's values made of the ranges 0..10 and -5..5.
    EXPECT_EQ(level->GetDoubleValue(2), 10.0 * static_cast<double>(0.9f));
    EXPECT_EQ(wave->control_get_int(2), 6);
    EXPECT_EQ(tone->GetDoubleValue(7), -5.0 + 10.0 * static_cast<double>(0.1f));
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
    play(h, 256);  // the unit takes 3
    unit->set_program(200);
    select->Refresh();
    EXPECT_EQ(patch_of(*plugin).GetCurrentProgram(), 3);
    h.suspend();
}

// ---- stored states ----------------------------------------------------------------------------

namespace {

std::vector<float> parameters_of(TestHost& h) {
    std::vector<float> values;
    for (int32_t i = 0; i < h.effect()->numParams; ++i) values.push_back(h.get_parameter(i));
    return values;
}

StagedProgramChunk staged(const std::vector<uint8_t>& bytes) {
    MemorySource source(bytes.data(), bytes.size());
    CArchive ar(source);
    StagedProgramChunk chunk;
    EXPECT_TRUE(ReadStagedProgramChunk(ar, chunk));
    return chunk;
}

// The chunk's fields written again; the counts as given (none: the real
// ones), the trailer when it has one.
std::vector<uint8_t> written(const StagedProgramChunk& c, std::optional<int32_t> n = {},
                             std::optional<int32_t> m = {}) {
    ArchiveBuilder b;
    b.i32(c.magic).i32(n.value_or(static_cast<int32_t>(c.ids.size())));
    for (int32_t id : c.ids) b.i32(id);
    b.i32(m.value_or(c.program_count()));
    for (const std::string& name : c.program_names) b.text(name);
    for (const std::string& value : c.values) b.text(value);
    if (c.has_trailer) b.i32(kChunkTrailerTag).i32(c.current_program);
    return b.bytes();
}

// Where each field of a chunk ends.
std::vector<size_t> field_ends(const std::vector<uint8_t>& bytes) {
    MemorySource source(bytes.data(), bytes.size());
    CArchive ar(source);
    std::vector<size_t> ends;
    auto read = [&](auto field) {
        field();
        ends.push_back(bytes.size() - static_cast<size_t>(ar.BytesRemaining()));
    };
    read([&] { ar.ReadInt(); });
    int32_t n = 0, m = 0;
    read([&] { n = ar.ReadInt(); });
    for (int32_t j = 0; j < n; ++j) read([&] { ar.ReadInt(); });
    read([&] { m = ar.ReadInt(); });
    for (int64_t k = 0; k < int64_t{m} * (n + 1); ++k) read([&] { ar.ReadString(); });
    while (ar.BytesRemaining() > 0) read([&] { ar.ReadInt(); });
    return ends;
}

// The value text of the parameter at that position of the chunk (the host
// parameters' order) in that program.
size_t value_index(const StagedProgramChunk& c, int32_t parameter, int32_t program) {
    return static_cast<size_t>(parameter) * static_cast<size_t>(c.program_count()) + static_cast<size_t>(program);
}

// A bank file ("FBCh") of the patch with that id around the chunk.
std::vector<uint8_t> bank_file(int32_t fx_id, const std::vector<uint8_t>& chunk) {
    std::vector<uint8_t> bytes(kFxBankChunkOffset, 0);
    auto be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    be32(0, static_cast<uint32_t>(kFxChunkMagic));
    be32(4, static_cast<uint32_t>(152 + chunk.size()));
    be32(8, static_cast<uint32_t>(kFxBankMagic));
    be32(12, 1);
    be32(16, static_cast<uint32_t>(fx_id));
    be32(24, 128);
    be32(156, static_cast<uint32_t>(chunk.size()));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return bytes;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(host_path(path).c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Hosts keep only the bank chunk and never select a program after it: each
// program comes back through it, in a fresh instance, with the same
// parameters; a chunk without the trailer leaves the program as it is.
TEST_F(ControlPatchTest, TheStateRoundTripKeepsTheProgram) {
    TestHost source;
    ASSERT_TRUE(load(source));
    std::vector<uint8_t> old_form;
    for (int32_t p = 0; p < kControlPatchPrograms; ++p) {
        source.set_program(p);
        const std::vector<uint8_t> bank = source.get_chunk(false);
        TestHost h;
        ASSERT_TRUE(load(h));
        EXPECT_EQ(h.set_chunk(bank, false), 1) << p;
        EXPECT_EQ(h.get_program(), p);
        EXPECT_EQ(parameters_of(h), parameters_of(source)) << p;
        EXPECT_EQ(h.get_chunk(false), bank) << p;
        if (p == 9) old_form.assign(bank.begin(), bank.end() - static_cast<std::ptrdiff_t>(kChunkTrailerSize));
    }
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    h.set_program(4);
    const std::vector<float> at_4 = parameters_of(h);
    EXPECT_EQ(h.set_chunk(old_form, false), 1);
    EXPECT_EQ(h.get_program(), 4);
    EXPECT_EQ(patch_of(*plugin).GetCurrentProgram(), 4);
    EXPECT_EQ(parameters_of(h), at_4);
    EXPECT_TRUE(boxes.texts.empty());
}

// A damaged chunk is refused whole with one message: the chunk the host
// gets back and every sample played afterwards are what they were. The
// plug-in under test plays in step with an untouched one.
TEST_F(ControlPatchTest, DamagedChunksChangeNothing) {
    TestHost reference, subject;
    ASSERT_TRUE(load_at(reference, 44100.0, 64));
    KvVst* plugin = load_at(subject, 44100.0, 64);
    ASSERT_TRUE(plugin);
    for (TestHost* h : {&reference, &subject}) {
        h->set_program(2);
        h->resume();
    }
    const std::vector<uint8_t> good = subject.get_chunk(false);
    const StagedProgramChunk fields = staged(good);
    const int32_t level = parameter_index(subject, "Level");

    // Cut and grown at the field boundaries: all of the header, the first
    // and last names, the first and last values of every parameter, the
    // trailer.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
    const std::vector<size_t> all_ends = field_ends(good);
    ASSERT_EQ(all_ends.back(), good.size());
    const size_t n_ends = 2 + fields.ids.size() + 1;
    const size_t m = static_cast<size_t>(fields.program_count());
    std::vector<size_t> ends(all_ends.begin(), all_ends.begin() + static_cast<std::ptrdiff_t>(n_ends));
    for (size_t text = 0; text < m * (fields.ids.size() + 1); ++text)
        if (text % m < 2 || text % m >= m - 2) ends.push_back(all_ends[n_ends + text]);
    ends.insert(ends.end(), all_ends.end() - 2, all_ends.end());
    for (size_t end : ends) {
        // Cut after its values the chunk is one of the older form (applied).
        if (end != good.size() - kChunkTrailerSize && end != good.size())
            damaged.emplace_back("cut at " + std::to_string(end),
                                 std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(end)));
        std::vector<uint8_t> grown = good;
        grown.insert(grown.begin() + static_cast<std::ptrdiff_t>(end), uint8_t{0});
        damaged.emplace_back("a byte at " + std::to_string(end), grown);
    }
    damaged.emplace_back("one byte", std::vector<uint8_t>(good.begin(), good.begin() + 1));
    const int32_t n = static_cast<int32_t>(fields.ids.size());
    for (int32_t count : {0, n - 1, n + 1, 0x7FFFFFFF})
        damaged.emplace_back("parameters " + std::to_string(count), written(fields, count));
    for (int32_t count : {1, 2, 127, 129, 0, -1})
        damaged.emplace_back("programs " + std::to_string(count), written(fields, -1, count));
    for (size_t extra : {size_t{1}, size_t{7}, size_t{9}, size_t{1} << 20}) {
        std::vector<uint8_t> longer = good;
        longer.resize(good.size() + extra, 0x5A);
        damaged.emplace_back("appended " + std::to_string(extra), longer);
    }
    for (const char* text : {"abc", "", "10 V", "0x10"}) {
        StagedProgramChunk c = fields;
        c.values[value_index(c, level, 5)] = text;
        damaged.emplace_back(std::string("value ") + text, written(c));
    }
    for (int32_t program : {-1, kControlPatchPrograms, 128}) {
        StagedProgramChunk c = fields;
        c.current_program = program;
        damaged.emplace_back("trailer program " + std::to_string(program), written(c));
    }
    std::vector<uint8_t> unknown_tag = good;
    unknown_tag[good.size() - 8] ^= 0x20;
    damaged.emplace_back("trailer tag", unknown_tag);

    const std::vector<float> params = parameters_of(subject);
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        boxes.texts.clear();
        EXPECT_EQ(subject.set_chunk(bytes, false), 0);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{kChunkDamagedText});
        EXPECT_EQ(subject.get_chunk(false), good);
        EXPECT_EQ(subject.get_program(), 2);
        ASSERT_EQ(play(subject, 64), play(reference, 64));
    }
    EXPECT_EQ(parameters_of(subject), params);

    // The same chunks in a bank file, and the file itself cut or grown: the
    // file is refused whole with its one message.
    const int32_t id = patch_of(*plugin).GetUniqueId();
    const std::vector<uint8_t> good_file = bank_file(id, good);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& [what, bytes] : damaged) files.emplace_back(what + " in a bank file", bank_file(id, bytes));
    for (size_t end : {size_t{8}, size_t{60}, size_t{156}, kFxBankChunkOffset, good_file.size() - 1})
        files.emplace_back("file cut at " + std::to_string(end),
                           std::vector<uint8_t>(good_file.begin(), good_file.begin() + static_cast<std::ptrdiff_t>(end)));
    for (size_t extra : {size_t{1}, size_t{4096}}) {
        std::vector<uint8_t> longer = good_file;
        longer.resize(good_file.size() + extra, 0);
        files.emplace_back("file with " + std::to_string(extra) + " more", longer);
    }
    TempFolder tmp;
    const std::string path = tmp.file("damaged.fxb");
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(write_bytes(path, bytes));
        boxes.texts.clear();
        patch_of(*plugin).LoadPrograms(false, path);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{kFxNotCompatibleText});
        EXPECT_EQ(subject.get_chunk(false), good);
        EXPECT_EQ(subject.get_program(), 2);
        ASSERT_EQ(play(subject, 64), play(reference, 64));
    }
    EXPECT_EQ(parameters_of(subject), params);
    // The good file is applied (and changes nothing here).
    ASSERT_TRUE(write_bytes(path, good_file));
    boxes.texts.clear();
    patch_of(*plugin).LoadPrograms(false, path);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(subject.get_chunk(false), good);
    ASSERT_EQ(play(subject, 64), play(reference, 64));
    for (TestHost* h : {&reference, &subject}) h->suspend();
}

// Chunks that are applied whole: numbers beyond a control's range are held
// to it, numbers that are not finite read as its default, names keep their
// bytes.
TEST_F(ControlPatchTest, StoredNumbersPlayWithinTheControlsRange) {
    TestHost h;
    KvVst* plugin = load_at(h, 44100.0, 256);
    ASSERT_TRUE(plugin);
    Ctl_Slider* level = child<Ctl_Slider>(*plugin, "Level");
    ASSERT_TRUE(level);
    const int32_t index = parameter_index(h, "Level");
    ASSERT_GE(index, 0);
    h.set_program(5);
    h.resume();
    const StagedProgramChunk fields = staged(h.get_chunk(false));
    const std::string name("odd\0name\xFF", 9);
    const struct {
        const char* text;
        float out;
    } cases[] = {{"8500", 1.0f}, {"1e39", 1.0f}, {"-7", 0.0f}, {"nan", 0.0f}, {"-inf", 0.0f}, {"4.5", 0.45f}};
    for (const auto& k : cases) {
        StagedProgramChunk c = fields;
        c.values[value_index(c, index, 5)] = k.text;
        c.program_names[5] = name;
        boxes.texts.clear();
        ASSERT_EQ(h.set_chunk(written(c), false), 1) << k.text;
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_FLOAT_EQ(play(h, 4096)[0].back(), k.out) << k.text;
        EXPECT_FLOAT_EQ(h.get_parameter(index), k.out) << k.text;
        EXPECT_EQ(patch_of(*plugin).GetProgramName(5), name);
    }

    // As one program's chunk.
    StagedProgramChunk one = staged(h.get_chunk(true));
    ASSERT_EQ(one.program_count(), 1);
    one.values[value_index(one, index, 0)] = "8500";
    boxes.texts.clear();
    ASSERT_EQ(h.set_chunk(written(one), true), 1);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FLOAT_EQ(play(h, 4096)[0].back(), 1.0f);
    EXPECT_DOUBLE_EQ(level->GetDoubleValue(5), 10.0);

    // Typed in, and loaded from a bank file.
    level->SetValueText("8500");
    EXPECT_FLOAT_EQ(play(h, 4096)[0].back(), 1.0f);
    level->SetValueText("nan");
    EXPECT_FLOAT_EQ(play(h, 4096)[0].back(), 0.0f);
    TempFolder tmp;
    const std::string path = tmp.file("loud.fxb");
    StagedProgramChunk c = fields;
    c.values[value_index(c, index, 5)] = "8500";
    ASSERT_TRUE(write_bytes(path, bank_file(patch_of(*plugin).GetUniqueId(), written(c))));
    boxes.texts.clear();
    patch_of(*plugin).LoadPrograms(false, path);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_DOUBLE_EQ(level->GetDoubleValue(5), 10.0);
    EXPECT_FLOAT_EQ(play(h, 4096)[0].back(), 1.0f);
    h.suspend();
}

// A stored patch whose "Level" holds 8500 V for a 0..10 V slider (and not
// a number in program 1) plays it at 10 V (and at 0 V).
TEST_F(ControlPatchTest, AStoredPatchPlaysWithinTheControlsRange) {
    dat.reset();
    dat = std::make_unique<DatFile>(write_control_patch([](int32_t p) { return p == 1 ? NAN : 8500.0; }));
    ASSERT_TRUE(dat->written());
    TestHost h;
    KvVst* plugin = load_at(h, 44100.0, 256);
    ASSERT_TRUE(plugin);
    const int32_t index = parameter_index(h, "Level");
    h.resume();
    EXPECT_FLOAT_EQ(play(h, 4096)[0].back(), 1.0f);
    EXPECT_FLOAT_EQ(h.get_parameter(index), 1.0f);
    h.set_program(1);
    EXPECT_FLOAT_EQ(play(h, 4096)[0].back(), 0.0f);
    EXPECT_EQ(child<Ctl_Slider>(*plugin, "Level")->GetValueText(1), "0");
    h.suspend();
}

// ---- exact values -------------------------------------------------------------------------------

namespace {

// The fine-values patch's host parameters.
enum : int32_t { kFine = 0, kLevel = 1, kTrim = 2 };

}  // namespace

// Stored values of controls whose whole range lies below 0.001 V, and a
// host's value of 0.123456 (set while no engine runs, or taken by the
// engine and brought back by the panel's refresh): the document holds
// exactly what the host's value makes of each range, and a fresh instance
// given the bank or the program chunk shows the host the same values and
// gives back the same chunk, to the byte.
TEST_F(ControlPatchTest, StoredAndHostValuesComeBackExactly) {
    dat.reset();
    dat = std::make_unique<DatFile>(write_fine_values_patch());
    ASSERT_TRUE(dat->written());
    const float x = 0.123456f;
    for (int pass = 0; pass < 3; ++pass) {
        const bool host_values = pass > 0, engine = pass == 2;
        std::vector<uint8_t> bank, program;
        std::vector<float> values;
        {
            TestHost h;
            KvVst* plugin = load_at(h, 44100.0, 256);
            ASSERT_TRUE(plugin);
            ASSERT_EQ(h.effect()->numParams, 3);
            EXPECT_EQ(h.parameter_name(kFine).text, "Fine");
            EXPECT_EQ(h.parameter_name(kTrim).text, "Trim");
            Ctl_Slider* fine = child<Ctl_Slider>(*plugin, "Fine");
            Ctl_Slider* level = child<Ctl_Slider>(*plugin, "Level");
            auto* trim = child<CControl>(*plugin, "Trim");
            ASSERT_TRUE(fine && level && trim);
            if (engine) {
                h.resume();
                play(h, 256);
            }
            if (host_values)
                for (int32_t i : {kFine, kLevel, kTrim}) h.set_parameter(i, x);
            if (engine) {
                play(h, 256);
                h.idle();  // the values the engine took reach the document
            }
            values = parameters_of(h);
            if (host_values) {
                EXPECT_EQ(values, (std::vector<float>{x, x, x})) << pass;
                EXPECT_EQ(fine->GetDoubleValue(0), value_in_range(0.0, kFinePatchHi, x)) << pass;
                EXPECT_EQ(level->GetDoubleValue(0), value_in_range(0.0, 10.0, x)) << pass;
                EXPECT_EQ(trim->GetDoubleValue(0), value_in_range(0.0, static_cast<float>(kFinePatchHi), x)) << pass;
            } else {
                EXPECT_EQ(fine->GetDoubleValue(0), kFinePatchFine);
                EXPECT_EQ(trim->GetDoubleValue(0), kFinePatchTrim);
                EXPECT_EQ(values[kFine], static_cast<float>(kFinePatchFine / kFinePatchHi));
                EXPECT_EQ(fine->ShownValueText(0), "0.000") << "the panel shows three decimals";
            }
            bank = h.get_chunk(false);
            program = h.get_chunk(true);
            if (engine) h.suspend();
        }
        for (bool one_program : {false, true}) {
            TestHost h;
            ASSERT_TRUE(load(h));
            EXPECT_EQ(h.set_chunk(one_program ? program : bank, one_program), 1) << pass;
            EXPECT_EQ(parameters_of(h), values) << pass << one_program;
            EXPECT_EQ(h.get_chunk(false), bank) << pass << one_program;
            EXPECT_EQ(h.get_chunk(true), program) << pass << one_program;
        }
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// ---- program changes racing the refresh from the engine ---------------------------------------

namespace {

// One thing the host does: select a program, or play a block that carries a
// MIDI program change (or none, -1) on "Patch Select".
struct ProgramStep {
    enum Kind { host, block } kind;
    int32_t program;
};

struct ProgramRace {
    const char* name;
    std::vector<ProgramStep> steps;
    int32_t expected;
};

}  // namespace

// The program that stands at the idle call after the steps is the latest
// one, in the document, the host's reading, the sound and the next chunk: a
// refresh the engine asked for before the host's later selection does not
// take the container back, and a MIDI program change after it still counts.
TEST_F(ControlPatchTest, TheLatestProgramChangeStandsAtTheNextIdleCall) {
    using S = ProgramStep;
    const std::vector<ProgramRace> races = {
        {"host 4, block, host 0", {{S::host, 4}, {S::block, -1}, {S::host, 0}}, 0},
        {"MIDI 4, host 9", {{S::block, 4}, {S::host, 9}}, 9},
        {"host 4, block, host 0, block", {{S::host, 4}, {S::block, -1}, {S::host, 0}, {S::block, -1}}, 0},
        {"host 4, block, host 2, host 0", {{S::host, 4}, {S::block, -1}, {S::host, 2}, {S::host, 0}}, 0},
        {"host 4, block with MIDI 7", {{S::host, 4}, {S::block, 7}}, 7},
        {"MIDI 4, host 9, block with MIDI 11", {{S::block, 4}, {S::host, 9}, {S::block, 11}}, 11},
    };
    for (const ProgramRace& race : races) {
        TestHost h;
        KvVst* plugin = load_at(h, 44100.0, 256);
        ASSERT_TRUE(plugin);
        h.resume();
        play(h, 256);
        for (const ProgramStep& step : race.steps) {
            if (step.kind == S::host) {
                h.set_program(step.program);
            } else if (step.program < 0) {
                play(h, 256);
            } else {
                play(h, 256, {{10, {0xC0, static_cast<uint8_t>(step.program), 0}}});
            }
        }
        h.idle();
        EXPECT_EQ(patch_of(*plugin).GetCurrentProgram(), race.expected) << race.name;
        EXPECT_EQ(h.get_program(), race.expected) << race.name;
        const auto out = play(h, 2048);
        EXPECT_FLOAT_EQ(out[0].back(), static_cast<float>(control_patch_level(race.expected) * 0.1)) << race.name;
        h.idle();
        EXPECT_EQ(h.get_program(), race.expected) << race.name << ", after the engine took it";
        const StagedProgramChunk chunk = staged(h.get_chunk(false));
        EXPECT_TRUE(chunk.has_trailer) << race.name;
        EXPECT_EQ(chunk.current_program, race.expected) << race.name;
        h.suspend();
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// In a host whose C runtime writes a decimal comma (the plug-in shares its
// locale): the chunks hold what they hold in the "C" locale, and a fresh
// instance given them shows the same values and gives back the same
// chunks, to the byte.
TEST_F(ControlPatchTest, ChunksComeBackInACommaLocale) {
    dat.reset();
    dat = std::make_unique<DatFile>(write_fine_values_patch());
    ASSERT_TRUE(dat->written());
    struct Saved {
        std::vector<uint8_t> bank, program;
        std::vector<float> values;
    };
    const auto save = [&](Saved& s) {
        TestHost h;
        ASSERT_TRUE(load(h));
        for (int32_t i : {kFine, kLevel}) h.set_parameter(i, 0.123456f);
        s.values = parameters_of(h);
        s.bank = h.get_chunk(false);
        s.program = h.get_chunk(true);
    };
    Saved c_locale;
    save(c_locale);
    ASSERT_EQ(c_locale.values.size(), 3u);
    EXPECT_EQ(c_locale.values[kFine], 0.123456f);
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << "no " << language << " locale (tools/setup.sh makes it)";
        Saved here;
        save(here);
        EXPECT_EQ(here.values, c_locale.values) << comma.name();
        EXPECT_EQ(here.bank, c_locale.bank) << comma.name();
        EXPECT_EQ(here.program, c_locale.program) << comma.name();
        for (bool one_program : {false, true}) {
            TestHost h;
            ASSERT_TRUE(load(h));
            EXPECT_EQ(h.set_chunk(one_program ? c_locale.program : c_locale.bank, one_program), 1) << comma.name();
            EXPECT_EQ(parameters_of(h), c_locale.values) << comma.name() << one_program;
            EXPECT_EQ(h.get_chunk(false), c_locale.bank) << comma.name() << one_program;
            EXPECT_EQ(h.get_chunk(true), c_locale.program) << comma.name() << one_program;
        }
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

}  // namespace control_patch_test
