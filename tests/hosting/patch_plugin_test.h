#pragma once
// The fixture of the hosting tests that load the plug-in object into our
// test host on the patch of a ".dat" beside the test program (DatFile), with
// the program standing in for the plug-in library.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/container.h"
#include "plugin/kv_vst.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/vst_main.h"
#include "tests/hosting/hosting_fixtures.h"
#include "tests/hosting/plugin_files.h"
#include "tools/testhost/test_host.h"

class PatchPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_plugin_module(&program_);
        install_patch_document_factory();
    }
    void TearDown() override {
        set_plugin_document_factory(nullptr);
        set_plugin_module(nullptr);
    }

    // Loads into `h`; the test fails when no effect comes back.
    static KvVst* load(TestHost& h) {
        std::string error;
        if (!h.load(&kv_vst_main, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return static_cast<KvVst*>(static_cast<AudioEffect*>(h.effect()->object));
    }
    // The patch the plug-in exposes.
    static CContainer& patch(KvVst& plugin) {
        return static_cast<kv_container_patch*>(plugin.patch_container())->container();
    }
    // Resumed at that block size, `frames` of a 441 Hz sine in (with the
    // MIDI), suspended again.
    static RenderResult play(TestHost& h, int32_t block, int64_t frames, std::vector<TimedMidi> midi = {}) {
        h.set_block_size(block);
        h.resume();
        RenderJob job;
        job.frames = frames;
        job.sine_hz = 441.0;
        job.midi = std::move(midi);
        RenderResult r = h.render(job);
        h.suspend();
        return r;
    }

    ProgramAsPlugin program_;
    RecordedBoxes boxes;
};
