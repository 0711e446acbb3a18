// Host parameters on the control patch through the real plug-in: the cost
// of one host setParameter call (the value staged for the next block), and
// of a block of 32 samples in which a slider's automation ramps, per
// sample. On the many-controls patch (120 host parameters): a bank chunk
// loaded while suspended, and while resumed without blocks. The patch
// document is read from a ".dat" beside this program.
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
#include "tests/support/many_controls_patch.h"
#include "tools/testhost/test_host.h"

namespace {

class Quiet : public MessageBoxService {
public:
    void Show(const std::string&, MessageIcon) override { ++shown; }
    int shown = 0;
};

class ControlDat {
public:
    explicit ControlDat(const std::vector<uint8_t>& bytes = write_control_patch())
        : path_(host_path(path_strip_extension(plugin_library_path()) + ".dat")) {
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

// Two banks of the many-controls patch, every value apart, loaded in turn.
void BM_ManyControlsBankLoad(benchmark::State& state) {
    Quiet quiet;
    set_message_box_service(&quiet);
    install_patch_document_factory();
    {
        ControlDat dat(write_many_controls_patch());
        TestHost host;
        std::string error;
        if (!host.load(&kv_vst_main, error)) {
            state.SkipWithError("the many-controls patch did not load");
            set_message_box_service(nullptr);
            return;
        }
        host.set_sample_rate(44100.0);
        host.set_block_size(512);
        std::vector<uint8_t> banks[2];
        banks[0] = host.get_chunk(false);
        for (int32_t i = 0; i < host.effect()->numParams; ++i) host.set_parameter(i, 0.33f);
        banks[1] = host.get_chunk(false);
        if (state.range(0)) host.resume();
        int k = 0;
        for (auto _ : state) host.set_chunk(banks[k ^= 1], false);
        if (state.range(0)) host.suspend();
        host.close();
    }
    set_message_box_service(nullptr);
}
BENCHMARK(BM_ManyControlsBankLoad)->ArgName("resumed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
