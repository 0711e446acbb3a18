// A recorder's take that a write failure ends on the audio thread: there
// the take is only handed over (no allocation, no file call besides the
// failed write), and the GUI thread's next idle pass or the recorder's
// close, whichever comes first, keeps it beside its file with its one
// message, exactly once.
#include "modules/files/take_keeper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "modules/files/ug_midi_recorder.h"
#include "modules/files/ug_wave_out.h"
#include "tests/dsp/dsp_support.h"
#include "tests/engine/alloc_counter.h"
#include "tests/files/media_rig.h"
#include "tests/support/audio_file_calls.h"

namespace take_keeper_test {

using namespace media_test;

namespace {

// "Wave Recorder" into "take.wav": 16-bit mono of a constant, 1024 frames
// a write.
void add_wave_recorder(MediaRig& r, const std::string& limit = "4") {
    auto* rec = r.add(new ug_wave_recorder(), 1);
    ug_base::connect_plugs(r.add(dsp_test::constant_source(-0.5f, true), 5)->out(), rec->get_plug(0));
    dsp_test::set_input(rec, 2, "take");
    dsp_test::set_input(rec, 4, limit);
    dsp_test::apply_defaults(rec);
}

// "MIDI Recorder" into "take.mid": a note on every 20 samples, 4 bytes
// each, so that the writer's buffer is full after 1024 of them.
void add_midi_recorder(MediaRig& r) {
    std::vector<TimedWord> script;
    for (uint32_t i = 0; i < 2000; ++i) script.push_back({i * 20, 0x403C90u});
    auto* source = r.add(new media_test::MidiScript(std::move(script)), 2);
    auto* rec = r.add(new ug_midi_recorder(), 1);
    ug_base::connect_plugs(source->out(), rec->get_plug(ug_midi_recorder::PN_MIDI_IN));
    dsp_test::set_input(rec, ug_midi_recorder::PN_FILE_NAME, "take");
    dsp_test::apply_defaults(rec);
}

std::vector<std::string> files_in(const MediaRig& r) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(r.app.media.folder.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

enum class First { idle_pass, close };

TEST(TakeKeeper, AWriteThatFailsOnTheAudioThreadIsKeptOnceOffIt) {
    const struct {
        const char* title;  // in the messages
        const char* extension;
        std::function<void(MediaRig&)> add;
        uint64_t room;  // on the disk for the take
        int before;     // samples written whole
        int failing;    // samples in which a write fails
    } kinds[] = {
        // The second write finds room for 1000 of its 2048 bytes.
        {"ug_wave_recorder", "wav", [](MediaRig& r) { add_wave_recorder(r); }, 44 + 2048 + 1000, 1500, 1500},
        // The first write of the events finds room for 1001 of its 4096.
        {"ug_midi_recorder", "mid", add_midi_recorder, 24 + 1001, 10000, 20000},
    };
    for (const auto& k : kinds) {
        for (const First first : {First::idle_pass, First::close}) {
            SCOPED_TRACE(std::string(k.extension) + (first == First::idle_pass ? ", idle pass first" : ", close first"));
            MediaRig r(44100.0f, 64);
            r.app.gui_tasks.reserve(8);  // the application's list has room
            AudioFileCalls disk(k.room);
            k.add(r);
            r.open();
            r.run(k.before);
            EXPECT_EQ(disk.failed_files(), 0);
            {
                // The engine's blocks as the audio thread runs them.
                alloc_counter::reset_armed_count();
                alloc_counter::ThreadArm audio;
                r.run(k.failing);
            }
            EXPECT_EQ(disk.failed_files(), 1);
            EXPECT_EQ(alloc_counter::armed_count(), 0) << "allocations on the audio thread";
            EXPECT_EQ(disk.writes_after_failure(), 0) << "writes to the failed take on the audio thread";
            EXPECT_EQ(disk.other_calls(), 0) << "file calls besides writes on the audio thread";
            const std::string take = std::string("take.") + k.extension;
            const std::string kept = std::string("take (recovered 1).") + k.extension;
            // Handed over: the take waits in its ".part", nothing said yet.
            EXPECT_EQ(files_in(r), std::vector<std::string>{take + ".part"});
            EXPECT_TRUE(r.app.messages.empty());
            ASSERT_EQ(r.app.gui_tasks.size(), 1u) << "one idle pass asked for";
            const std::vector<std::string> message{std::string(k.title) +
                                                   " : Error writing file; what reached the disk was kept as " +
                                                   r.app.media.path(kept)};
            Refreshable* pass = r.app.gui_tasks[0];
            if (first == First::idle_pass) {
                pass->Refresh();
                EXPECT_EQ(r.app.messages, message);
                EXPECT_EQ(files_in(r), std::vector<std::string>{kept});
                r.close();
            } else {
                r.close();
                EXPECT_EQ(r.app.messages, message);
                EXPECT_EQ(files_in(r), std::vector<std::string>{kept});
                pass->Refresh();
            }
            EXPECT_EQ(r.app.messages, message) << "kept once";
            EXPECT_EQ(files_in(r), std::vector<std::string>{kept});
            EXPECT_FALSE(r.app.media.read(kept).empty());
            EXPECT_EQ(r.app.gui_tasks.size(), 1u);
        }
    }
}

// At its time limit a WAVE take that cannot take its file's place (a
// player holds the file) is handed over the same way: the audio thread
// makes no file for it, the idle pass keeps it beside the file.
TEST(TakeKeeper, AWaveTakeThatMissesItsFileAtTheTimeLimitIsKeptOffTheAudioThread) {
    MediaRig r(44100.0f, 64);
    r.app.gui_tasks.reserve(8);
    std::ofstream(r.app.media.path("take.wav"), std::ios::binary) << "held";
    FailingFileSeam seam(FailingFileSeam::Fault::target_held);
    seam.held = host_path(r.app.media.path("take.wav"));
    add_wave_recorder(r, "0.01");  // 441 samples
    r.open();
    r.run(1000);
    EXPECT_EQ(files_in(r), (std::vector<std::string>{"take.wav", "take.wav.part"}));
    EXPECT_TRUE(r.app.messages.empty());
    ASSERT_EQ(r.app.gui_tasks.size(), 1u);
    r.app.gui_tasks[0]->Refresh();
    const std::vector<std::string> message{"ug_wave_recorder : The take could not replace the file; it was kept as " +
                                           r.app.media.path("take (recovered 1).wav")};
    EXPECT_EQ(r.app.messages, message);
    EXPECT_EQ(files_in(r), (std::vector<std::string>{"take (recovered 1).wav", "take.wav"}));
    EXPECT_EQ(r.app.media.read("take (recovered 1).wav").size(), 44u + 2 * 441);
    r.close();
    EXPECT_EQ(r.app.messages, message);
    EXPECT_EQ(r.app.media.read("take.wav"), (Bytes{'h', 'e', 'l', 'd'}));
}

}  // namespace

}  // namespace take_keeper_test
