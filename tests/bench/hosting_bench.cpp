// What hosting a VST 2 plug-in in a patch costs: the gain test plug-in
// (2 in, 2 out, output = input x gain) called directly by a host, against
// the same plug-in inside a patch of ours ("VST Plugin" between the patch's
// inputs and outputs) called through our plug-in, at host blocks of 64 and
// 512 samples, 44.1 kHz. Counters: ns per process call and per sample; the
// difference of the two is the hosting overhead.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_contents.h"
#include "common/paths.h"
#include "platform/dynamic_library.h"
#include "platform/plugin_module.h"
#include "plugin/kelvortan_app_vst.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/vst_main.h"
#include "tests/hosting/plugin_files.h"
#include "tests/support/test_libraries.h"
#include "tests/support/vst_patch.h"
#include "tools/testhost/test_host.h"

namespace {

constexpr int kChannels = 2;

// Two input channels of a steady signal, three output channels.
struct Buffers {
    explicit Buffers(int block) : in(kChannels, std::vector<float>(static_cast<size_t>(block))), out(3, std::vector<float>(static_cast<size_t>(block))) {
        for (auto& c : in)
            for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<float>(i % 100) * 0.01f - 0.5f;
        for (auto& c : in) in_ptrs.push_back(c.data());
        for (auto& c : out) out_ptrs.push_back(c.data());
    }
    std::vector<std::vector<float>> in, out;
    std::vector<float*> in_ptrs, out_ptrs;
};

void counters(benchmark::State& state, int block) {
    const double calls = static_cast<double>(state.iterations());
    state.counters["per_process_call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_sample"] =
        benchmark::Counter(calls * block, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void run(benchmark::State& state, TestHost& host) {
    const int block = static_cast<int>(state.range(0));
    host.set_block_size(block);
    host.resume();
    Buffers b(block);
    AEffect* e = host.effect();
    for (int i = 0; i < 16; ++i) e->processReplacing(e, b.in_ptrs.data(), b.out_ptrs.data(), block);
    for (auto _ : state) {
        e->processReplacing(e, b.in_ptrs.data(), b.out_ptrs.data(), block);
        benchmark::DoNotOptimize(b.out[0][0]);
    }
    host.suspend();
    // Both ways give output = input x 0.5.
    for (int c = 0; c < kChannels; ++c)
        if (b.out[static_cast<size_t>(c)][10] != b.in[static_cast<size_t>(c)][10] * 0.5f)
            state.SkipWithError("the gain plug-in did not process");
    counters(state, block);
}

void BM_GainDirect(benchmark::State& state) {
    std::string error;
    library_handle lib = dynamic_libraries().Load(KV_GAIN_VST, error);
    if (!lib) throw std::runtime_error("the gain plug-in does not load: " + error);
    auto entry = reinterpret_cast<VstPluginEntry>(dynamic_libraries().Symbol(lib, "main"));
    {
        TestHost host;
        if (!entry || !host.load(entry, error)) throw std::runtime_error("the gain plug-in does not open: " + error);
        run(state, host);
    }
    dynamic_libraries().Free(lib);
}

void BM_GainHosted(benchmark::State& state) {
    ProgramAsPlugin program;
    set_plugin_module(&program);
    install_patch_document_factory();
    {
        // The patch, the ".dat" beside the program, carries the gain
        // plug-in: it is extracted into the plug-in's library folder.
        const std::string folder = program_library_folder();
        VstPatchOptions options;
        options.reference = false;
        options.embed_plugins = false;
        std::vector<uint8_t> gain;
        if (!read_file_bytes(KV_GAIN_VST, gain)) throw std::runtime_error("the gain plug-in cannot be read");
        options.embedded = {{"test_vst_gain.dll", gain}};
        DatFile dat(write_vst_gain_patch(options));
        TestHost host;
        std::string error;
        if (!host.load(&kv_vst_main, error)) throw std::runtime_error("our plug-in does not open: " + error);
        run(state, host);
        std::filesystem::remove_all(host_path(folder));
    }
    set_plugin_document_factory(nullptr);
    set_plugin_module(nullptr);
}

}  // namespace

BENCHMARK(BM_GainDirect)->Arg(64)->Arg(512);
BENCHMARK(BM_GainHosted)->Arg(64)->Arg(512);
BENCHMARK_MAIN();
