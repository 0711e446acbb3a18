// The plug-in on real patches driven from three threads at once, for ten
// seconds on the control patch and half that on the refresh patch
// (KV_THREAD_MIX_SECONDS sets the longer): the host thread loads
// banks and program chunks, changes programs and sets parameters; this
// thread, as the GUI thread, opens and closes the editor (into a real host
// window under Windows, a token natively), idles, suspends and resumes; the
// audio thread plays notes. The patches: the control patch, and the refresh
// patch, whose every module's document takes values from its engine unit at
// each idle call; then, for a fifth of the longer time, the refresh
// patch's panel edited and painted while the audio thread plays. Run under
// the sanitizers of the build (ASan, or ThreadSanitizer in the tsan tree).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/container.h"
#include "gui/kelvortan_view.h"
#include "gui/owner_drawn.h"
#include "hosting/ctl_vst_plugin.h"
#include "hosting/parameter_vst.h"
#include "panels/meter_documents.h"
#include "panels/patt_seq.h"
#include "panels/soundfont_document.h"
#include "platform/plugin_module.h"
#include "platform/software_dc.h"
#include "plugin/kv_vst_editor.h"
#include "plugin/patch_plugin_document.h"
#include "tests/plugin/editor_fixtures.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/control_patch.h"
#include "tests/support/refresh_patch.h"
#include "tests/support/test_libraries.h"
#include "tools/testhost/note_list.h"
#include "tools/testhost/plugin_validator.h"

namespace thread_mix_test {

namespace {

double mix_seconds() {
    const char* text = std::getenv("KV_THREAD_MIX_SECONDS");
    const double seconds = text ? std::atof(text) : 10.0;
    return seconds > 0.0 ? seconds : 10.0;
}

// Every module of a type in the container and the containers inside it.
template <class T>
void collect(CContainer& c, std::vector<T*>& out) {
    for (CDocOb* o : c.children()) {
        if (auto* box = dynamic_cast<CContainer*>(o)) collect(*box, out);
        if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    }
}

void set_text(CUG& doc, const std::string& parameter, const std::string& text) {
    if (generic_parameter* p = doc.FindParameter(parameter, false)) p->SetValueText(text);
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

// The refresh patch's hosted plug-in extracted into the plug-in's library
// folder (removed with it afterwards), the program standing in for the
// plug-in file whose time extraction compares with.
class RefreshPatchPlugin {
    // The program's file, no resources.
    class ProgramAsPlugin : public PluginModule {
    public:
        std::string FilePath() override { return plugin_library_path(); }
        std::optional<std::vector<uint8_t>> ResourceBytes(int, const std::string&) override { return std::nullopt; }
        std::string StringResource(int) override { return {}; }
        std::optional<std::vector<uint8_t>> LibraryResourceBytes(const std::string&, int,
                                                                const std::string&) override {
            return std::nullopt;
        }
    };

public:
    RefreshPatchPlugin() { set_plugin_module(&program_); }
    ~RefreshPatchPlugin() { set_plugin_module(nullptr); }
    RefreshPatchPlugin(const RefreshPatchPlugin&) = delete;
    RefreshPatchPlugin& operator=(const RefreshPatchPlugin&) = delete;

private:
    ProgramAsPlugin program_;
    LibraryFolder folder_;
};

TEST_F(PluginTest, HostGuiAndAudioThreadsTogetherOnEveryModuleThatRefreshesFromItsEngine) {
    install_patch_document_factory();
    RefreshPatchPlugin hosted;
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
    const CheckResult r = run_thread_mix(&kv_vst_main, settings, job, mix_seconds() / 2.0, parent.window());
    for (const std::string& f : r.failures) ADD_FAILURE() << f;
    for (const std::string& t : boxes.texts) ASSERT_EQ(t.rfind("Error Loading Image.", 0), 0u) << t;
}

// The panel's edits and paints on the GUI thread while the audio thread
// plays: the sequencers' patterns, steps, song, mode and tempo, the
// SoundFont modules' channel, bank, patch and on/off choices, and the whole
// panel (displays, grids, status panels) painted after each idle call.
TEST_F(PluginTest, PanelEditsAndPaintsOnTheGuiThreadWhileTheAudioThreadPlays) {
    install_patch_document_factory();
    RefreshPatchPlugin hosted;
    DatFile dat(write_refresh_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    KvVst* plugin = load_at(h, 44100.0, 64);
    ASSERT_TRUE(plugin);
    ASSERT_EQ(h.effect()->numOutputs, kRefreshPatchOutputs);
    h.resume();
    CContainer& patch = static_cast<kv_container_patch*>(plugin->patch_container())->container();
    std::vector<CPattSeq*> sequencers;
    std::vector<Ctl_Soundfont_base*> soundfonts;
    std::vector<hasOwnerDrawn*> drawn;  // what their windows' paint messages draw
    collect(patch, sequencers);
    collect(patch, soundfonts);
    collect(patch, drawn);
    std::vector<Ctl_MeterBase*> meters;
    collect(patch, meters);
    ASSERT_EQ(meters.size(), 3u) << "LED, peak meter and volt meter";
    EXPECT_EQ(drawn.size(), 9u)
        << "scope, analyser, response, GenProg, the two consoles, the two SoundFont panels and the hosted plug-in";
    ASSERT_EQ(sequencers.size(), 3u);
    ASSERT_EQ(soundfonts.size(), 2u);
    Parent parent(400, 300);
    ASSERT_EQ(h.edit_open(parent.window()), 1);
    CKelvortanViewVST& view = plugin->vst_editor()->view();
    const KvRect area = view.GetRect();
    AudioThread audio(h.effect(), 64, 0.0f);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(mix_seconds() / 5.0);
    // What the refreshes brought from the engine units while they played.
    bool beat_seen = false;
    bool reading_seen = false;
    for (int k = 0; std::chrono::steady_clock::now() < end; ++k) {
        for (CPattSeq* seq : sequencers) {
            set_text(*seq, "Pattern", std::to_string(1 + k % 3));
            set_text(*seq, "StepCount", std::to_string(1 + k % 4));
            set_text(*seq, "Note", k % 2 ? "C5" : "G4");
            set_text(*seq, "Velocity", std::to_string(60 + k % 60));
            set_text(*seq, "BPM", std::to_string(200 + k % 100));
            if (generic_parameter* step = seq->FindParameter("DB", false)) step->set_normalised(k % 2 ? 1.0f : 0.0f);
            if (k % 5 == 0) set_text(*seq, "Mode", k % 10 ? "1" : "0");
            if (seq->song_mode()) set_text(*seq, "Bar", std::to_string(k % 4));
            if (k % 7 == 0) seq->CopyPattern(1, 2, 3);
        }
        for (Ctl_Soundfont_base* sf : soundfonts) {
            sf->SetEditingChannel(k % 3);
            sf->SetMenuKind(Ctl_Soundfont_base::MENU_PATCH);
            sf->OnCommand(Ctl_Soundfont_base::kMenuFirst + k % 2);
            sf->SetMenuKind(Ctl_Soundfont_base::MENU_BANK);
            sf->OnCommand(Ctl_Soundfont_base::kMenuFirst + (k % 4 == 3 ? 128 : 0));
            if (k % 3 == 0) sf->ToggleEditingChannel();
        }
        h.idle();
        for (CPattSeq* seq : sequencers) beat_seen = beat_seen || seq->beat() > 0.5f;
        for (Ctl_MeterBase* m : meters) reading_seen = reading_seen || m->display_level() != 0.0f;
        SoftwareSurface surface(area.Width(), area.Height());
        view.PaintTiled(surface);
        for (hasOwnerDrawn* d : drawn) {
            const KvSize size = d->GetSize();
            SoftwareSurface window(size.cx, size.cy);
            d->Paint(nullptr, window);
        }
    }
    audio.stop();
    EXPECT_TRUE(beat_seen) << "a sequencer's beat indicator, taken at a refresh";
    EXPECT_TRUE(reading_seen) << "a meter's reading, taken at a refresh";
    // The hosted plug-in's automation from its audio call, taken at a refresh.
    std::vector<Ctl_VST_Plugin*> plugins;
    collect(patch, plugins);
    ASSERT_EQ(plugins.size(), 1u);
    h.idle();
    ASSERT_FALSE(plugins[0]->parameter_table().empty());
    EXPECT_EQ(plugins[0]->parameter_table()[0]->get_normalised(), 0.75f);
    h.edit_close();
    h.suspend();
    for (const std::string& t : boxes.texts) ASSERT_EQ(t.rfind("Error Loading Image.", 0), 0u) << t;
}

}  // namespace

}  // namespace thread_mix_test
