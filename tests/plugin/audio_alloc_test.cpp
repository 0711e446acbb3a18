// The audio thread allocates nothing while a patch plays steadily: real
// patches through the plug-in object, their audio calls counting the heap
// allocations they make once the first second (voices made, pools filled)
// is over. The host's idle pass runs every 10 ms, as a host's GUI thread
// would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "document/container.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "modules/dsp/ug_delay.h"
#include "tests/plugin/audio_alloc_probe.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/control_patch.h"
#include "tests/support/audio_file_calls.h"
#include "tests/support/module_patch.h"
#include "tests/support/recorder_patch.h"
#include "tests/support/sf2_writer.h"
#include "tests/support/soundfont_patch.h"
#include "tests/support/temp_folder.h"
#include "tools/demo_patch/demo_patch.h"

namespace audio_alloc_test {

namespace {

constexpr double kRate = 44100.0;
constexpr int64_t kSecond = 44100;

using alloc_probe::midi_at;
using alloc_probe::SteadyRun;

// Chords of eight notes, each held for 0.2 s, every quarter second, with a
// modulation wheel sweep and a pitch bend between them.
std::vector<TimedMidi> chord_pattern(int64_t frames) {
    std::vector<TimedMidi> out;
    int round = 0;
    for (int64_t at = 0; at < frames; at += kSecond / 4, ++round) {
        for (int n = 0; n < 8; ++n) {
            const int note = 40 + (round % 3) * 5 + n * 4;
            out.push_back(midi_at(at + n, 0x90, note, 90));
            out.push_back(midi_at(at + kSecond / 5 + n, 0x80, note, 0));
        }
        out.push_back(midi_at(at + 100, 0xB0, 1, (round * 17) % 128));
        out.push_back(midi_at(at + 200, 0xE0, 0, (round * 29) % 128));
    }
    sort_timed_midi(out);
    return out;
}

class AudioAllocTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        install_patch_document_factory();
    }

    // The allocations the audio calls made after the first second of `run`
    // on the patch; -1 when the patch did not play.
    long steady_allocations(const std::vector<uint8_t>& patch, const SteadyRun& run) {
        DatFile dat(patch);
        EXPECT_TRUE(dat.written());
        TestHost h(host_at(kRate, run.block));
        std::string error;
        if (!alloc_probe::load_counting(h, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        h.set_sample_rate(kRate);
        h.set_block_size(run.block);
        h.resume();
        long counted = -1;
        const RenderResult r = alloc_probe::play_steadily(h, run, counted);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.non_finite, 0);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        h.suspend();
        return r.error.empty() ? counted : -1;
    }
};

// A bank to play: the real TimGM6mb when the package is installed, else a
// written one of two sine presets.
std::vector<uint8_t> soundfont_bank(std::string& name) {
#ifdef _WIN32
    const char* path = "Z:\\usr\\share\\sounds\\sf2\\TimGM6mb.sf2";
#else
    const char* path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
#endif
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        name = "TimGM6mb.sf2";
        return bytes;
    }
    Sf2Bank bank;
    Sf2Sample s = Sf2Sample::sine("A440", 4410, 40, 69);
    s.loop_start = 0;
    s.loop_end = 4410;
    const int sample = bank.add_sample(s);
    const int instrument = bank.add_instrument("Sine", {{{gen_sample(sample), gen(54, 1)}}});
    bank.add_preset("Sine", 0, 0, {{{gen_instrument(instrument)}}});
    bank.add_preset("Drums", 0, 128, {{{gen_instrument(instrument)}}});
    name = "sines.sf2";
    return bank.write();
}

}  // namespace

// The count itself: an armed thread's allocations, not those inside a
// pause nor another thread's.
namespace {
char* volatile g_kept = nullptr;
void allocate_once() {
    g_kept = new char[64];
    delete[] g_kept;
}
}  // namespace

TEST(AudioAllocCount, CountsTheArmedThreadOutsideItsPauses) {
    alloc_counter::reset_armed_count();
    {
        alloc_counter::ThreadArm arm;
        allocate_once();
        alloc_counter::Pause pause;
        allocate_once();
        std::thread other(allocate_once);
        other.join();
    }
    allocate_once();
    EXPECT_EQ(alloc_counter::armed_count(), 1);
}

TEST_F(AudioAllocTest, TheDemoPatchWithMidi) {
    SteadyRun run;
    run.midi = chord_pattern(run.frames);
    EXPECT_EQ(steady_allocations(demo_patch::write_document(GetModuleRegistry()), run), 0);
}

TEST_F(AudioAllocTest, AStepSequencerPatch) {
    SteadyRun run;
    run.block = 441;
    EXPECT_EQ(steady_allocations(write_step_sequencer_patch(false, 240.0f, true), run), 0);
}

TEST_F(AudioAllocTest, DelayAndFeedbackDelayPatches) {
    SteadyRun run;
    run.sine_hz = 441.0;
    EXPECT_EQ(steady_allocations(write_module_patch(), run), 0) << "module patch";
    EXPECT_EQ(steady_allocations(write_feedback_delay_patch(FeedbackRoute::echo_loop), run), 0) << "echo loop";
}

namespace {
// The first module of that type in the container or below it.
CUG* find_module(CUG* box, const std::string& type) {
    auto* c = dynamic_cast<CContainer*>(box);
    if (!c) return nullptr;
    for (CDocOb* ob : c->children()) {
        auto* m = dynamic_cast<CUG*>(ob);
        if (m && m->GetType() && m->GetType()->GetName() == type) return m;
        if (CUG* inner = find_module(m, type)) return inner;
    }
    return nullptr;
}
}  // namespace

// The panel sets new times on the module patch's "Delay" while the host's
// audio thread plays it: the lines for them are made and freed on the GUI
// thread; the audio calls neither allocate nor free, the last time is the
// one played, and the line is the longest time's.
TEST_F(AudioAllocTest, DelayTimesSetWhilePlaying) {
    DatFile dat(write_module_patch());
    ASSERT_TRUE(dat.written());
    TestHost h(host_at(kRate, 64));
    std::string error;
    ASSERT_TRUE(alloc_probe::load_counting(h, error)) << error;
    auto* plugin = static_cast<KvVst*>(static_cast<AudioEffect*>(h.effect()->object));
    h.set_sample_rate(kRate);
    h.set_block_size(64);
    h.resume();
    kv_plugin_document* doc = plugin->application().GetDocument();
    CUG* delay = doc ? find_module(doc->TopContainer(), "Delay") : nullptr;
    ASSERT_TRUE(delay);
    CPlug2* time = delay->FindPlug("Delay Time (secs)");
    ASSERT_TRUE(time);
    AEffect* e = h.effect();
    const auto channels = static_cast<size_t>(std::max(e->numInputs, e->numOutputs));
    std::vector<std::vector<float>> buffers(2 * channels, std::vector<float>(64, 0.5f));
    std::vector<float*> ins, outs;
    for (size_t c = 0; c < channels; ++c) {
        ins.push_back(buffers[c].data());
        outs.push_back(buffers[channels + c].data());
    }
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread audio([&] {
        while (!stop) {
            e->processReplacing(e, ins.data(), outs.data(), 64);
            ++calls;
        }
    });
    while (calls < 20) std::this_thread::yield();
    alloc_counter::reset_armed_count();
    const char* times[] = {"0.5", "0.02", "1.5", "0.25"};
    for (int k = 0; k < 40; ++k) {
        time->SetValueText(times[k % 4]);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        h.idle();
    }
    stop = true;
    audio.join();
    EXPECT_EQ(alloc_counter::armed_count(), 0) << "allocations in the audio calls";
    EXPECT_EQ(alloc_counter::armed_frees(), 0) << "frees in the audio calls";
    // Plays out the last change, if the thread stopped before it did: a
    // time reaches the unit in the second block after the one whose start
    // takes its message (the unit hands the text to the hidden parameter
    // that feeds it, whose owner has run in that block and announces the
    // value in the next).
    for (int i = 0; i < 2; ++i) e->processReplacing(e, ins.data(), outs.data(), 64);
    auto* unit = dynamic_cast<ug_delay*>(delay->engine_object());
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->length(), 11025);
    EXPECT_EQ(unit->capacity(), 66150);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    h.suspend();
}

TEST_F(AudioAllocTest, ASoundFontPatch) {
    std::string name;
    const std::vector<uint8_t> bank = soundfont_bank(name);
    SCOPED_TRACE(name);
    SteadyRun run;
    run.frames = 3 * kSecond;
    run.midi = general_midi_song(3.0);
    EXPECT_EQ(steady_allocations(write_soundfont_player_patch(bank, name), run), 0);
}

// Every 32 samples the host moves "Level", "Tone" and "Depth"; every tenth
// of a second it changes the program, which the "Text Entry" follows too,
// and a MIDI program change reaches the "Patch Select".
TEST_F(AudioAllocTest, TextEntryAndSlidersUnderHostAutomation) {
    SteadyRun run;
    run.block = 32;
    for (int64_t at = kSecond / 20; at < run.frames; at += kSecond / 10)
        run.midi.push_back(midi_at(at, 0xC0, static_cast<int>(at / (kSecond / 10)) % kControlPatchPrograms, 0));
    std::vector<int32_t> automated;
    run.before_block = [&automated](TestHost& h, int64_t frame) {
        if (automated.empty()) {
            for (int32_t i = 0; i < h.effect()->numParams; ++i) {
                const std::string name = h.parameter_name(i).text;
                if (name == "Level" || name == "Tone" || name == "Depth") automated.push_back(i);
            }
        }
        const auto step = static_cast<float>(frame % 4096) / 4096.0f;
        for (size_t k = 0; k < automated.size(); ++k)
            h.set_parameter(automated[k], k % 2 ? 1.0f - step : step);
        if (frame % (kSecond / 10) < 32) h.set_program(static_cast<int32_t>(frame / (kSecond / 10)) % kControlPatchPrograms);
    };
    EXPECT_EQ(steady_allocations(write_control_patch(), run), 0);
    EXPECT_EQ(automated.size(), 3u);
}

// Both recorders of the recorder patch on a disk that fills while they
// write (about 1.5 s of the WAVE take's 16-bit stereo; the MIDI take meets
// it at its next write): the writes that fail in the audio calls end the
// takes there, and the audio calls neither allocate nor make another file
// call for them (no file made, moved, opened, read or closed, no write
// after the failed one). Each take is kept beside its file with its one
// message: by the host's idle pass between the blocks, by the idle passes
// of a GUI thread while the audio thread plays, or at the suspend when no
// idle pass came.
TEST_F(AudioAllocTest, RecordersWhoseWritesFailOnAFullDisk) {
    enum class Idle { between_blocks, from_another_thread, none };
    for (const Idle idle : {Idle::between_blocks, Idle::from_another_thread, Idle::none}) {
        SCOPED_TRACE(idle == Idle::between_blocks        ? "idle passes between the blocks"
                     : idle == Idle::from_another_thread ? "idle passes on a thread of their own"
                                                         : "no idle pass before the suspend");
        TempFolder folder;
        DatFile dat(write_recorder_patch(folder.file("take")));
        ASSERT_TRUE(dat.written());
        AudioFileCalls disk(264600);
        SteadyRun run;
        run.frames = 3 * kSecond;
        run.sine_hz = 441.0;
        run.midi = chord_pattern(run.frames);
        run.idle = idle == Idle::between_blocks;
        int failed_at_settle = -1;
        run.before_block = [&](TestHost&, int64_t frame) {
            if (failed_at_settle < 0 && frame >= run.settle) failed_at_settle = disk.failed_files();
        };
        TestHost h(host_at(kRate, run.block));
        std::string error;
        ASSERT_TRUE(alloc_probe::load_counting(h, error)) << error;
        h.set_sample_rate(kRate);
        h.set_block_size(run.block);
        h.resume();
        long counted = -1;
        RenderResult r;
        if (idle == Idle::from_another_thread) {
            std::atomic<bool> played{false};
            std::thread audio([&] {
                r = alloc_probe::play_steadily(h, run, counted);
                played.store(true);
            });
            while (!played.load()) {
                h.idle();
                std::this_thread::yield();
            }
            audio.join();
        } else {
            r = alloc_probe::play_steadily(h, run, counted);
        }
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(failed_at_settle, 0) << "a take failed before the counting started";
        EXPECT_EQ(disk.failed_files(), 2) << "both takes meet the full disk in the audio calls";
        EXPECT_EQ(counted, 0) << "allocations in the audio calls";
        EXPECT_EQ(disk.writes_after_failure(), 0) << "writes to a failed take in the audio calls";
        EXPECT_EQ(disk.other_calls(), 0) << "file calls besides writes in the audio calls";
        if (idle != Idle::none) h.idle();
        h.suspend();
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"take (recovered 1).mid", "take (recovered 1).wav"}));
        ASSERT_EQ(boxes.texts.size(), 2u);
        for (const char* kind : {"wav", "mid"}) {
            const std::string ending = std::string("Error writing file; what reached the disk was kept as ") +
                                       folder.file(std::string("take (recovered 1).") + kind);
            EXPECT_EQ(std::count_if(boxes.texts.begin(), boxes.texts.end(),
                                    [&](const std::string& t) {
                                        return t.size() >= ending.size() &&
                                               t.compare(t.size() - ending.size(), ending.size(), ending) == 0;
                                    }),
                      1)
                << kind << ": " << boxes.texts[0] << " | " << boxes.texts[1];
        }
        boxes.texts.clear();
    }
}

}  // namespace audio_alloc_test
