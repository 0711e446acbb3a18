// Host parameters on the control patch through the real plug-in: the cost
// of one host setParameter call (the value staged for the next block), and
// of a block of 32 samples in which a slider's automation ramps, per
// sample. The patch document is read from a ".dat" beside this program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/paths.h"
#include "document/message_box.h"
#include "plugin/kv_vst.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/plugin_path.h"
#include "plugin/vst_main.h"
#include "tests/support/control_patch.h"
#include "tools/testhost/test_host.h"

namespace {

class Quiet : public MessageBoxService {
public:
    void Show(const std::string&, MessageIcon) override { ++shown; }
    int shown = 0;
};

class ControlDat {
public:
    ControlDat() : path_(host_path(path_strip_extension(plugin_library_path()) + ".dat")) {
        const std::vector<uint8_t> bytes = write_control_patch();
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~ControlDat() { std::remove(path_.c_str()); }

private:
    std::string path_;
};

constexpr int32_t kBlock = 32;

struct LoadedPlugin {
    LoadedPlugin() {
        set_message_box_service(&quiet);
        install_patch_document_factory();
        std::string error;
        loaded = host.load(&kv_vst_main, error);
        if (!loaded) return;
        host.set_sample_rate(44100.0);
        host.set_block_size(kBlock);
        for (int32_t i = 0; i < host.effect()->numParams; ++i)
            if (host.parameter_name(i).text == "Tone") tone = i;
        host.resume();
    }
    ~LoadedPlugin() {
        host.suspend();
        host.close();
        set_message_box_service(nullptr);
    }
    void block() {
        float* ins[1] = {in.data()};
        float* outs[kControlPatchOutputs];
        for (int c = 0; c < kControlPatchOutputs; ++c) outs[c] = out[static_cast<size_t>(c)].data();
        host.process_block(ins, outs, kBlock);
    }
    Quiet quiet;
    ControlDat dat;
    TestHost host;
    bool loaded = false;
    int32_t tone = -1;
    std::vector<float> in = std::vector<float>(kBlock);
    std::vector<std::vector<float>> out =
        std::vector<std::vector<float>>(kControlPatchOutputs, std::vector<float>(kBlock));
};

void BM_HostSetParameter(benchmark::State& state) {
    LoadedPlugin p;
    if (!p.loaded || p.tone < 0) {
        state.SkipWithError("the control patch did not load");
        return;
    }
    float x = 0.0f;
    for (auto _ : state) {
        p.host.set_parameter(p.tone, x);
        x = x > 0.5f ? 0.0f : x + 0.001f;
    }
}
BENCHMARK(BM_HostSetParameter);

// A new automated value every block: the slider glides the whole time.
void BM_AutomatedSliderBlock(benchmark::State& state) {
    LoadedPlugin p;
    if (!p.loaded || p.tone < 0) {
        state.SkipWithError("the control patch did not load");
        return;
    }
    float x = 0.0f;
    for (auto _ : state) {
        p.host.set_parameter(p.tone, x);
        p.block();
        x = x > 0.9f ? 0.0f : x + 0.01f;
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_AutomatedSliderBlock);

}  // namespace

BENCHMARK_MAIN();
