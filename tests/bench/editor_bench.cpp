// The editor: from the host's open call to the first complete paint of an
// 800 x 600 panel holding 50 module boxes on a tiled background (the
// software surface stands for the window), and one editor idle call with
// nothing to refresh. The plug-in is the real one, on the real patch
// document read from a ".dat" beside this program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "common/paths.h"
#include "document/message_box.h"
#include "platform/software_dc.h"
#include "platform/vst2/vst2_opcodes.h"
#include "plugin/kv_vst.h"
#include "plugin/kv_vst_editor.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/plugin_path.h"
#include "plugin/vst_main.h"
#include "tests/support/panel_patch.h"
#include "tools/testhost/test_host.h"

namespace {

class Quiet : public MessageBoxService {
public:
    void Show(const std::string&, MessageIcon) override { ++shown; }
    int shown = 0;
};

// The panel patch beside this program for the bench's lifetime.
class PanelDat {
public:
    PanelDat() : path_(host_path(path_strip_extension(plugin_library_path()) + ".dat")) {
        PanelPatchOptions o;
        o.boxes = panel_box_grid(50);
        const std::vector<uint8_t> bytes = write_panel_patch(o);
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~PanelDat() { std::remove(path_.c_str()); }

private:
    std::string path_;
};

struct LoadedEditor {
    LoadedEditor() {
        set_message_box_service(&quiet);
        install_patch_document_factory();
        std::string error;
        if (host.load(&kv_vst_main, error)) plugin = static_cast<KvVst*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    ~LoadedEditor() {
        host.close();
        set_message_box_service(nullptr);
    }
    Quiet quiet;
    PanelDat dat;
    TestHost host;
    KvVst* plugin = nullptr;
    int parent = 0;  // no window natively: the view opens without one
};

void BM_EditorOpenToFirstPaint50Boxes(benchmark::State& state) {
    LoadedEditor e;
    if (!e.plugin) {
        state.SkipWithError("the panel patch did not load");
        return;
    }
    SoftwareSurface surface(800, 600);
    for (auto _ : state) {
        e.host.edit_open(&e.parent);
        e.plugin->vst_editor()->view().PaintTiled(surface);
        benchmark::DoNotOptimize(surface.PixelAt(799, 599));
        state.PauseTiming();
        e.host.edit_close();
        state.ResumeTiming();
    }
    if (e.quiet.shown) state.SkipWithError("a message box was shown");
}
BENCHMARK(BM_EditorOpenToFirstPaint50Boxes)->Unit(benchmark::kMicrosecond);

void BM_EditorIdleCall(benchmark::State& state) {
    LoadedEditor e;
    if (!e.plugin) {
        state.SkipWithError("the panel patch did not load");
        return;
    }
    e.host.edit_open(&e.parent);
    for (auto _ : state) e.host.dispatch(effEditIdle);
    e.host.edit_close();
}
BENCHMARK(BM_EditorIdleCall);

}  // namespace

BENCHMARK_MAIN();
