// Voice builds of real patch documents through the plug-in object: a
// voice's list output that leaves its polyphonic container plays at every
// polyphony, voice 0 driving the shared input; a note-source build error
// shows its one message at each resume and runs no engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plugin/plugin_fixture.h"
#include "tests/support/voice_build_patch.h"
#include "tools/testhost/smf_reader.h"

namespace voice_build_test {

namespace {

// Turns the song's bytes into timed MIDI at the given rate. The parse is checked with EXPECT
// because gtest's ASSERT macros need a function that returns void, so a failed parse is recorded
// and the conversion still runs.
std::vector<TimedMidi> voice_list_song(double rate) {
    const std::vector<uint8_t> bytes = write_voice_list_song();
    SmfSong song;
    std::string error;
    EXPECT_TRUE(smf_parse(bytes.data(), bytes.size(), song, error)) << error;
    return smf_to_timed(song, rate);
}

}  // namespace

TEST_F(PluginTest, VoiceListOutputLeavingItsContainerPlaysAtEveryPolyphony) {
    install_patch_document_factory();
    for (int32_t polyphony : {1, 2, 8}) {
        SCOPED_TRACE(polyphony);
        DatFile dat(write_voice_list_patch(polyphony));
        ASSERT_TRUE(dat.written());
        TestHost h;
        ASSERT_TRUE(load_at(h, 44100.0, 512));
        ASSERT_EQ(h.effect()->numOutputs, 2);
        h.resume();
        // The front() in the message is evaluated only when the expectation fails, which is when
        // the list has an entry.
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        RenderJob job;
        job.frames = static_cast<int64_t>(kVoiceListSeconds * 44100.0);
        job.midi = voice_list_song(44100.0);
        const RenderResult r = h.render(job);
        ASSERT_EQ(r.error, "");
        // Each mismatch becomes a non-fatal failure, so one run reports them all, and the
        // remaining polyphonies are still rendered.
        for (const std::string& m : voice_list_mismatches(r.outputs, 44100.0, polyphony)) ADD_FAILURE() << m;
        h.suspend();
    }
}

TEST_F(PluginTest, NoteSourceErrorsShowTheirMessageAtEachResumeAndRunNoEngine) {
    install_patch_document_factory();
    for (NoteSourceError form : {NoteSourceError::two_in_one, NoteSourceError::nested, NoteSourceError::nested_deeper}) {
        SCOPED_TRACE(static_cast<int>(form));
        // The list is shared by all three forms. It is emptied here because the size checks below
        // count from zero for each form.
        boxes.texts.clear();
        DatFile dat(write_note_source_error_patch(form));
        ASSERT_TRUE(dat.written());
        TestHost h;
        KvVst* p = load_at(h, 44100.0, 256);
        ASSERT_TRUE(p);
        EXPECT_TRUE(boxes.texts.empty());
        for (int resume = 1; resume <= 2; ++resume) {
            h.resume();
            // Messages pile up across the resumes of one form, so the size equals the resume
            // number: 1, then 2. Being an ASSERT, it also keeps back() from running on an empty
            // list.
            ASSERT_EQ(boxes.texts.size(), static_cast<size_t>(resume));
            EXPECT_EQ(boxes.texts.back(), note_source_error_message(form));
            EXPECT_EQ(p->application().engine_master(), nullptr);
            EXPECT_FALSE(p->application().IsEngineRunning());
            for (float x : block(h, 256, 0.5f)) ASSERT_EQ(x, 0.0f);
            h.idle();
            EXPECT_EQ(boxes.texts.size(), static_cast<size_t>(resume)) << "shown once";
            h.suspend();
        }
    }
}

}  // namespace voice_build_test
