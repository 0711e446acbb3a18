// The plug-in on real patches driven from three threads at once for ten
// seconds each (KV_THREAD_MIX_SECONDS to change it): the host thread loads
// banks and program chunks, changes programs and sets parameters; this
// thread, as the GUI thread, opens and closes the editor (into a real host
// window under Windows, a token natively), idles, suspends and resumes; the
// audio thread plays notes. The patches: the control patch, and the refresh
// patch, whose every module's document takes values from its engine unit at
// each idle call. Run under the sanitizers of the build (ASan, or
// ThreadSanitizer in the tsan tree).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/plugin/editor_fixtures.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/control_patch.h"
#include "tests/support/refresh_patch.h"
#include "tools/testhost/note_list.h"
#include "tools/testhost/plugin_validator.h"

namespace {

double mix_seconds() {
    const char* text = std::getenv("KV_THREAD_MIX_SECONDS");
    const double seconds = text ? std::atof(text) : 10.0;
    return seconds > 0.0 ? seconds : 10.0;
}

TEST_F(PluginTest, HostGuiAndAudioThreadsTogetherOnTheControlPatch) {
    install_patch_document_factory();
    DatFile dat(write_control_patch());
    ASSERT_TRUE(dat.written());
    HostSettings settings;
    settings.block_size = 64;
    RenderJob job;
    job.frames = 44100;
    std::vector<HostNote> notes;
    std::string error;
    ASSERT_TRUE(parse_note_list("60:0.0:0.05,64:0.02:0.1,67:0.05:0.3", notes, error)) << error;
    job.midi = notes_to_timed(notes, 44100.0);
    Parent parent(400, 300);
    ASSERT_TRUE(parent.window());
    const CheckResult r = run_thread_mix(&kv_vst_main, settings, job, mix_seconds(), parent.window());
    for (const std::string& f : r.failures) ADD_FAILURE() << f;
    // The only message: the skin's images are not beside this program.
    for (const std::string& t : boxes.texts) ASSERT_EQ(t.rfind("Error Loading Image.", 0), 0u) << t;
}

TEST_F(PluginTest, HostGuiAndAudioThreadsTogetherOnEveryModuleThatRefreshesFromItsEngine) {
    install_patch_document_factory();
    DatFile dat(write_refresh_patch());
    ASSERT_TRUE(dat.written());
    HostSettings settings;
    settings.block_size = 64;
    RenderJob job;
    job.frames = 1024;  // what the audio thread plays over and over
    // Notes, program and bank changes for the SoundFont player's panel.
    job.midi = {{0, {0xC0, 1, 0}},    {64, {0x90, 45, 100}},  {200, {0xB1, 0, 0}}, {210, {0xC1, 0, 0}},
                {300, {0x91, 64, 90}}, {500, {0xC0, 0, 0}},   {700, {0x80, 45, 0}}, {800, {0x81, 64, 0}},
                {900, {0xC9, 1, 0}},   {950, {0x99, 38, 80}}, {1000, {0x89, 38, 0}}};
    Parent parent(400, 300);
    ASSERT_TRUE(parent.window());
    const CheckResult r = run_thread_mix(&kv_vst_main, settings, job, mix_seconds(), parent.window());
    for (const std::string& f : r.failures) ADD_FAILURE() << f;
    for (const std::string& t : boxes.texts) ASSERT_EQ(t.rfind("Error Loading Image.", 0), 0u) << t;
}

}  // namespace
