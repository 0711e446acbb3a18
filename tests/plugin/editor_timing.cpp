// Times the editor under Windows on a real parent window: from the host's
// open call to the end of the first complete WM_PAINT of an 800 x 600 panel
// holding 50 module boxes (UpdateWindow paints at once), and one editor
// idle call. Not a test: the figures are printed (the native figures come
// from tests/bench/editor_bench).
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/paths.h"
#include "document/message_box.h"
#include "platform/vst2/vst2_opcodes.h"
#include "plugin/kv_vst.h"
#include "plugin/kv_vst_editor.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/plugin_path.h"
#include "plugin/vst_main.h"
#include "tests/support/panel_patch.h"
#include "tools/testhost/test_host.h"
#include "tools/testhost/win32_host_windows.h"

namespace {

double now_us() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
}

class Quiet : public MessageBoxService {
public:
    void Show(const std::string& text, MessageIcon) override { std::printf("message: %s\n", text.c_str()); }
};

}  // namespace

int main() {
    Quiet quiet;
    set_message_box_service(&quiet);
    const std::string dat = host_path(path_strip_extension(plugin_library_path()) + ".dat");
    PanelPatchOptions o;
    o.boxes = panel_box_grid(50);
    const std::vector<uint8_t> bytes = write_panel_patch(o);
    FILE* f = std::fopen(dat.c_str(), "wb");
    if (!f) return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    install_patch_document_factory();
    TestHost host;
    std::string error;
    if (!host.load(&kv_vst_main, error)) {
        std::printf("load failed: %s\n", error.c_str());
        return 1;
    }
    auto* plugin = static_cast<KvVst*>(static_cast<AudioEffect*>(host.effect()->object));
    Win32HostWindows windows;
    void* parent = windows.create_parent(800, 600, error);
    if (!parent) return 1;
    const int rounds = 50;
    double open_paint = 0.0;
    for (int i = 0; i < rounds; ++i) {
        windows.pump_messages();
        const double t0 = now_us();
        host.edit_open(parent);
        UpdateWindow(static_cast<HWND>(plugin->vst_editor()->view_window()));
        open_paint += now_us() - t0;
        host.edit_close();
    }
    host.edit_open(parent);
    windows.pump_messages();
    const int idles = 100000;
    const double t0 = now_us();
    for (int i = 0; i < idles; ++i) host.dispatch(effEditIdle);
    const double idle = (now_us() - t0) / idles;
    host.edit_close();
    windows.destroy_parent(parent);
    host.close();
    std::remove(dat.c_str());
    std::printf("editor open to first complete paint, 800 x 600, 50 module boxes: %.0f us (mean of %d)\n",
                open_paint / rounds, rounds);
    std::printf("editor idle call: %.0f ns\n", idle * 1000.0);
    set_message_box_service(nullptr);
    return 0;
}
