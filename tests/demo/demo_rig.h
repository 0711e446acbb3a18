#pragma once
// The demo patch (or another with its container pins) loaded as the
// plug-in loads it, with a scripted MIDI
// source and a recording sink standing in for the host's input and output
// modules beside the patch container, and its engine built and opened.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/patch_document.h"
#include "engine/ug_base.h"
#include "tests/engine/test_bench.h"
#include "tests/midi/voice_rig.h"

class CContainer;
class CUG;
class ug_container;

namespace demo_test {

// Hands out a document (the demo's unless given) as the plug-in's embedded
// patch.
class DemoHost : public PatchDocumentHost {
public:
    DemoHost();
    explicit DemoHost(std::vector<uint8_t> document) : patch(std::move(document)) {}
    void ExtractModuleDlls(std::vector<std::unique_ptr<imbedded_file>>& files) override { files.clear(); }
    bool FindEmbeddedPatch(const std::string&, std::vector<uint8_t>& bytes, std::string&) override {
        bytes = patch;
        return true;
    }
    bool ReadLibraryPatch(const std::string&, std::vector<uint8_t>&) override { return false; }
    std::vector<uint8_t> patch;
};

// Records "Left" and "Right" up to its capacity; never sleeps.
class DemoSink : public ug_base {
public:
    DemoSink() { set_block_routine(&DemoSink::record); }
    ug_base* create() override { return new DemoSink(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void record(int offset, int count);

    float* in_left_ = nullptr;
    float* in_right_ = nullptr;
    size_t capacity = 0;
    std::vector<float> left, right;
};

class DemoRig {
public:
    // The host's block size decides the engine's sub-block size. The
    // document needs the demo's container pins ("MIDI In", "Left Out",
    // "Right Out"); empty: the demo patch.
    explicit DemoRig(int host_block = 512, std::vector<uint8_t> document = {});
    ~DemoRig();
    // Loads, joins the stand-ins, builds and opens the engine; `record`
    // samples are kept. False with `error` set when a step fails.
    bool start(size_t record = 2 * 44100);
    void run(size_t samples) { master.run_sub_blocks(static_cast<int>(samples)); }
    // The polyphonic container's engine object.
    ug_container* voice_engine() const;
    // The "ADSR" unit of a voice, or null.
    ug_base* envelope_of(int voice) const;
    // The last sample the unit wrote to its "Signal Out".
    float output_value(ug_base* u) const;

    bench::TestApplication app;
    KvAudioMaster master;
    DemoHost host;
    CKelvortanDocVST doc;
    CContainer* patch = nullptr;
    // The polyphonic container: the patch's container inside it, or the
    // patch itself.
    CContainer* voice = nullptr;
    CUG* adsr_doc = nullptr;
    notes_test::MidiScript* midi = nullptr;
    DemoSink* sink = nullptr;
    std::string error;

private:
    ug_base* engine_ = nullptr;
};

}  // namespace demo_test
