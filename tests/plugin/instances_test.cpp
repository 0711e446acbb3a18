// Several instances of the plug-in, each with a patch of its own, created,
// resumed, played, suspended and closed on threads of their own at once, as
// a host loading a project does: each must render, sample for sample, what
// it renders alone. The instances share the process (its registry, its
// services, the engine code); run under the sanitizers of the build (ASan,
// or ThreadSanitizer in the tsan tree).
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "document/module_registry.h"
#include "plugin/application_files.h"
#include "plugin/kelvortan_app_vst.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/plugin_path.h"
#include "plugin/vst_main.h"
#include "tests/app/app_fakes.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/files_patch.h"
#include "tests/support/midi_patch.h"
#include "tests/support/module_patch.h"
#include "tests/support/resource_scrambler.h"
#include "tests/support/smf_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/voice_panel_patch.h"
#include "tests/support/wave_builder.h"
#include "tools/demo_patch/demo_patch.h"
#include "tools/testhost/instances_together.h"
#include "tools/testhost/note_list.h"

namespace instances_test {

namespace {

// The patch an instance made on this thread reads: its library's resource.
thread_local const std::vector<uint8_t>* t_patch = nullptr;

struct OwnLibrary {
    explicit OwnLibrary(const std::vector<uint8_t>& patch) {
        module.path = plugin_library_path();
        module.resource = scrambled(patch);
    }
    FakePluginModule module;
    FakeFileDialog dialog;
    application_files files{GetModuleRegistry(), module, dialog};
};

// The real patch document over a library of its own.
class OwnPatchDocument : private OwnLibrary, public kv_patch_document {
public:
    OwnPatchDocument(const std::vector<uint8_t>& patch, CKelvortanAppVST& app)
        : OwnLibrary(patch), kv_patch_document(module, files, &app) {}
};

std::unique_ptr<kv_plugin_document> own_patch_document(CKelvortanAppVST& app) {
    return std::make_unique<OwnPatchDocument>(*t_patch, app);
}

std::vector<std::vector<uint8_t>>& patches() {
    static std::vector<std::vector<uint8_t>> list;
    return list;
}

// The entry point of an instance of patch N.
template <size_t N>
AEffect* KV_VST_CALL patch_entry(audioMasterCallback host) {
    t_patch = &patches()[N];
    AEffect* effect = kv_vst_main(host);
    t_patch = nullptr;
    return effect;
}

class LockedMessages : public MessageBoxService {
public:
    void Show(const std::string& text, MessageIcon) override {
        std::lock_guard<std::mutex> hold(lock_);
        texts_.push_back(text);
    }
    std::vector<std::string> texts() {
        std::lock_guard<std::mutex> hold(lock_);
        return texts_;
    }

private:
    std::mutex lock_;
    std::vector<std::string> texts_;
};

class InstancesTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        set_plugin_document_factory(&own_patch_document);
        set_message_box_service(&messages);
    }
    void TearDown() override {
        patches().clear();
        PluginTest::TearDown();
    }
    LockedMessages messages;
};

// Five patches (the demo's eight voices with its skin; a voice container
// with a nested container and a sub panel's skin; the drum trigger's voices;
// logic, delays and a feedback delay; file players and recorders, whose
// files the engine looks up through the registry while the others start)
// and a second instance of the first, each on a thread of its own: in step,
// then staggered.
TEST_F(InstancesTest, DifferentPatchesOnThreadsOfTheirOwnPlayAsAlone) {
    VoicePanelOptions voice;
    voice.nested = true;
    voice.strip = true;
    TempFolder folder;
    FilesPatchFiles files;
    SmfTrack song;
    song.tempo(0, 500000).on(0, 0, 60, 100).off(96, 0, 60).end(0);
    files.song = smf_file(0, 96, {smf_track(song)});
    std::vector<int16_t> frames;
    for (int n = 0; n < 22050; ++n) frames.push_back(static_cast<int16_t>(n % 2000 - 1000));
    WaveLayout sound;
    sound.data = pcm16(frames);
    files.sound = wave_file(sound);
    files.midi_take = folder.file("take.mid");
    files.wave_take = folder.file("take.wav");
    patches() = {demo_patch::write_document(GetModuleRegistry()), write_voice_panel_patch(voice), write_drum_patch(),
                 write_module_patch(), write_files_patch(files)};
    const std::vector<VstPluginEntry> entries = {&patch_entry<0>, &patch_entry<1>, &patch_entry<2>, &patch_entry<3>,
                                                 &patch_entry<0>, &patch_entry<4>};
    HostSettings settings;
    settings.block_size = 256;
    RenderJob job;
    job.frames = 88200;
    std::vector<HostNote> notes;
    std::string error;
    ASSERT_TRUE(parse_note_list("57:0:0.6,61:0.2:0.6,64:0.4:1.0,69:0.9:0.8,45:1.3:0.6,36:0:0.1:100:10,"
                                "42:0.25:0.05:90:10,38:0.5:0.1:100:10,42:0.75:0.05:90:10,36:1:0.1:100:10",
                                notes, error))
        << error;
    job.midi = notes_to_timed(notes, settings.sample_rate);

    const TogetherResult r = run_instances_together(entries, settings, job, 2);
    for (const std::string& f : r.failures) ADD_FAILURE() << f;
    ASSERT_EQ(r.alone.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_GT(r.alone[i].peak, 0.0f) << "instance " << i << " is silent";
    EXPECT_EQ(render_difference(r.alone[0], r.alone[4]), "") << "two instances of one patch play alike";
    for (const std::string& t : messages.texts()) ADD_FAILURE() << "message box: " << t;
}

}  // namespace

}  // namespace instances_test
