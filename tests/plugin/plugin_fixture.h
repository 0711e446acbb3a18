#pragma once
// The fixture of the plug-in shell tests: the plug-in object loaded into our
// test host, on the test's fake document or on the real patch document read
// from a ".dat" file beside the test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/paths.h"
#include "document/message_box.h"
#include "plugin/kv_vst.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/plugin_path.h"
#include "plugin/vst_main.h"
#include "tests/plugin/plugin_fakes.h"
#include "tools/testhost/test_host.h"

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_config() = FakeConfig();
        set_plugin_document_factory(&make_fake_document);
        set_message_box_service(&boxes);
    }
    void TearDown() override {
        set_message_box_service(nullptr);
        set_plugin_document_factory(nullptr);
    }

    // Loads into `host`; the test fails when no effect comes back.
    KvVst* load(TestHost& h) {
        std::string error;
        if (!h.load(&kv_vst_main, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return static_cast<KvVst*>(static_cast<AudioEffect*>(h.effect()->object));
    }

    // A host that answers with this rate and block size.
    static HostSettings host_at(double rate, int32_t block) {
        HostSettings settings;
        settings.sample_rate = rate;
        settings.block_size = block;
        return settings;
    }
    // Loads and sets the same rate and block size on the plug-in.
    KvVst* load_at(TestHost& h, double rate, int32_t block) {
        KvVst* plugin = load(h);
        if (plugin) {
            h.set_sample_rate(rate);
            h.set_block_size(block);
        }
        return plugin;
    }

    static VstMidiEvent midi(int32_t delta, uint8_t status, uint8_t d1, uint8_t d2) {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = 24;
        e.deltaFrames = delta;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(d1);
        e.midiData[2] = static_cast<char>(d2);
        return e;
    }

    // One replacing block of silence-in, returns output channel 0.
    static std::vector<float> block(TestHost& h, int32_t n, float input = 0.0f) {
        std::vector<float> in0(static_cast<size_t>(n), input), in1(static_cast<size_t>(n), input);
        std::vector<float> out0(static_cast<size_t>(n), NAN), out1(static_cast<size_t>(n), NAN);
        float* ins[2] = {in0.data(), in1.data()};
        float* outs[2] = {out0.data(), out1.data()};
        h.process_block(ins, outs, n);
        return out0;
    }

    MessageRecorder boxes;
};

// A host's audio thread: replacing calls of `frames` on two channels of
// `input` until stopped; `each` sees every call's first output channel.
class AudioThread {
public:
    AudioThread(AEffect* e, int32_t frames, float input, std::function<void(const std::vector<float>&)> each = {})
        : thread_([this, e, frames, input, each] {
              const auto n = static_cast<size_t>(frames);
              std::vector<float> in0(n, input), in1(n, input), out0(n), out1(n);
              float* ins[2] = {in0.data(), in1.data()};
              float* outs[2] = {out0.data(), out1.data()};
              while (!stop_) {
                  e->processReplacing(e, ins, outs, frames);
                  if (each) each(out0);
              }
          }) {}
    ~AudioThread() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline FakeParameter* param(int i) { return last_fake_document()->patch.parameters[static_cast<size_t>(i)].get(); }

// The patch as the ".dat" file beside this program, removed again.
class DatFile {
public:
    explicit DatFile(const std::vector<uint8_t>& bytes) : path_(path_strip_extension(plugin_library_path()) + ".dat") {
        FILE* f = std::fopen(host_path(path_).c_str(), "wb");
        if (f) {
            written_ = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            written_ = std::fclose(f) == 0 && written_;
        }
    }
    ~DatFile() { std::remove(host_path(path_).c_str()); }
    bool written() const { return written_; }

private:
    std::string path_;
    bool written_ = false;
};

// Upward zero crossings per second over the samples.
inline double crossing_rate(const std::vector<float>& x, double rate) {
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

inline double rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// The samples after the first tenth.
inline std::vector<float> settled(const std::vector<float>& x) {
    return std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(x.size() / 10), x.end());
}
