// "VST Input", "VST Output", "IO Mod", "Sound In" and "Sound Out": host
// blocks through an engine with a stand-in plug-in object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/cug.h"
#include "document/line.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "engine/engine_build.h"
#include "engine/host_io_port.h"
#include "engine/ug_io_mod.h"
#include "engine/ug_soundcard.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "test_bench.h"

namespace host_io_test {

using namespace bench;

namespace {

// The plug-in object's side: the registered modules and the kind of the
// host's current call.
struct FakePlugin : host_io_port {
    // Stores whatever pointer it is given, null included, which is how the tests see a module
    // register on open and withdraw on close.
    void set_vst_input(ug_vst_in* u) override { input = u; }
    void set_vst_output(ug_vst_out* u) override { output = u; }
    // Gives back the flag that host_call() sets for each call: true means the output overwrites
    // the host's samples, false means it adds to them.
    bool is_replacing() const override { return replacing; }
    ug_vst_in* input = nullptr;
    ug_vst_out* output = nullptr;
    bool replacing = true;
};

struct PluginApplication : TestApplication {
    host_io_port* host_io() override { return &plugin; }
    FakePlugin plugin;
};

// The caller owns the result. The cast is unchecked, so `type` must name a registered module that
// really is a CUG.
CUG* make(const char* type) { return static_cast<CUG*>(GetModuleRegistry().CreateModule(type)); }

// "VST Input" and "VST Output" documents with two wires between their
// audio spares (so each has two engine audio pins), built into an engine of
// host block 512; the engine wires are made by `wire` (in pin, out pin).
struct HostRig {
    explicit HostRig(const std::vector<std::pair<int, int>>& wires) : rig(512, 44100.0f, &app) {
        in_doc.reset(make("VST Input"));
        out_doc.reset(make("VST Output"));
        // The document wires must exist before AddToEngine(), because each module gets one engine
        // audio pin per wired spare. Which engine pins are joined is decided separately by
        // `wires`.
        doc_wires.push_back(std::make_unique<CLine2>(in_doc->PlugAt(1), out_doc->PlugAt(1)));
        doc_wires.push_back(std::make_unique<CLine2>(in_doc->PlugAt(2), out_doc->PlugAt(2)));
        // Stays alive until the constructor returns, so it covers both AddToEngine() calls and the
        // engine wiring below.
        EngineBuildScope build(&rig.master);
        in_doc->AddToEngine(rig.root.get(), rig.root.get());
        out_doc->AddToEngine(rig.root.get(), rig.root.get());
        in = dynamic_cast<ug_vst_in*>(in_doc->engine_object());
        out = dynamic_cast<ug_vst_out*>(out_doc->engine_object());
        // Units run in descending sort order, so the input fills its pins before the output reads
        // them in the same pass. With the orders swapped, the output would read samples from an
        // earlier pass.
        in->set_sort_order(10);
        out->set_sort_order(0);
        // Engine pin 0 is MIDI, so audio starts at pin 1. The pair {1, 2} therefore sends host
        // input 0 to host output 1.
        for (auto [a, b] : wires) ug_base::connect_plugs(in->get_plug(a), out->get_plug(b));
    }
    // The documents drop their engine objects before the root goes, so neither keeps a pointer
    // into a destroyed engine. The wires are cleared while both documents, whose plugs they join,
    // are still alive.
    ~HostRig() {
        in_doc->ForgetEngineObject();
        out_doc->ForgetEngineObject();
        rig.root.reset();
        doc_wires.clear();
    }
    // One host call: the plug-in object's steps around the engine's passes.
    void host_call(bool replacing, std::vector<std::vector<float>>& ins, std::vector<std::vector<float>>& outs) {
        // Set before the passes run, because the output asks is_replacing() for the call in
        // progress.
        app.plugin.replacing = replacing;
        // These pointer arrays are locals that end with the call, so every host block has to hand
        // over its buffers again before running.
        float* in_ptrs[2] = {ins[0].data(), ins[1].data()};
        float* out_ptrs[2] = {outs[0].data(), outs[1].data()};
        // Goes through the registered pointers, not through `in` and `out`, so the rig must have
        // been opened first. Until then both are null.
        app.plugin.output->set_host_buffers(out_ptrs);
        app.plugin.input->set_host_buffers(in_ptrs);
        // The length comes from the first input channel alone, so all four channel vectors must be
        // equally long.
        rig.master.run_sub_blocks(static_cast<int>(ins[0].size()));
    }

    // Declared before `rig`, whose constructor takes its address. Members are destroyed in reverse
    // order, so the application also outlives the engine that uses it.
    PluginApplication app;
    Rig rig;
    std::unique_ptr<CUG> in_doc, out_doc;
    std::vector<std::unique_ptr<CLine2>> doc_wires;
    ug_vst_in* in = nullptr;
    ug_vst_out* out = nullptr;
};

// Makes two different ramps, one rising from `a` and one falling from `b`, so a swapped channel or
// a shifted sample shows up. With a = 0.25 and b = -0.5, sample 100 is 0.35 and -0.6.
std::vector<std::vector<float>> channels(int n, float a, float b) {
    std::vector<std::vector<float>> c(2, std::vector<float>(static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i) {
        c[0][static_cast<size_t>(i)] = a + 0.001f * static_cast<float>(i);
        c[1][static_cast<size_t>(i)] = b - 0.001f * static_cast<float>(i);
    }
    return c;
}

}  // namespace

TEST(HostIO, ModulesRegisterWithThePluginWhileOpen) {
    HostRig h({{1, 1}, {2, 2}});
    ASSERT_TRUE(h.in && h.out);
    EXPECT_EQ(h.in->plug_count(), 3) << "pin 0 and one audio pin per wired spare";
    EXPECT_EQ(h.out->plug_count(), 3);
    EXPECT_TRUE(h.out->has_flag(UGF_VOICE_STOP));
    // Building and wiring alone do not register anything; the pointers appear only once the rig is
    // opened.
    EXPECT_EQ(h.app.plugin.input, nullptr);
    h.rig.open();
    EXPECT_EQ(h.app.plugin.input, h.in);
    EXPECT_EQ(h.app.plugin.output, h.out);
    EXPECT_EQ(h.in->channel_count(), 2);
    EXPECT_EQ(h.out->channel_count(), 2);
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(h.in->get_plug(k)->get_state(), ST_RUN) << "host channels stream";
    h.in->close();
    h.out->close();
    EXPECT_EQ(h.app.plugin.input, nullptr);
    EXPECT_EQ(h.app.plugin.output, nullptr);
}

// A 512-sample host block at sub-block size 128, written and added, with
// straight and crossed wiring: host output k is engine audio pin k + 1.
TEST(HostIO, HostBlockPassesThroughInPinOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> wires;
        bool replacing;
        // Index of the host input that reaches output 0. With two channels, output 1 gets the
        // other one, 1 - source_of_out0.
        int source_of_out0;
    } cases[] = {
        {"straight, write", {{1, 1}, {2, 2}}, true, 0},
        {"straight, add", {{1, 1}, {2, 2}}, false, 0},
        {"crossed, write", {{1, 2}, {2, 1}}, true, 1},
        {"crossed, add", {{1, 2}, {2, 1}}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRig h(c.wires);
        h.rig.open();
        ASSERT_EQ(h.rig.master.sub_block_size(), 128);
        auto ins = channels(512, 0.25f, -0.5f);
        auto outs = channels(512, 2.0f, 3.0f);
        // Adding mode needs the samples from before the call. At sample 0 of channel 0, straight
        // wiring gives 0.25 written or 2.0 + 0.25 = 2.25 added; crossed wiring gives -0.5 or 1.5.
        const auto before = outs;
        h.host_call(c.replacing, ins, outs);
        for (int k = 0; k < 2; ++k) {
            // The host pointers advance with each pass, so four passes of 128 leave them 512
            // samples past the start.
            EXPECT_EQ(h.in->host_pointer(k), ins[static_cast<size_t>(k)].data() + 512) << "read to the end";
            EXPECT_EQ(h.out->host_pointer(k), outs[static_cast<size_t>(k)].data() + 512) << "written to the end";
            const auto& src = ins[static_cast<size_t>(k == 0 ? c.source_of_out0 : 1 - c.source_of_out0)];
            for (size_t i = 0; i < 512; ++i) {
                const float want = c.replacing ? src[i] : before[static_cast<size_t>(k)][i] + src[i];
                ASSERT_FLOAT_EQ(outs[static_cast<size_t>(k)][i], want) << "channel " << k << " sample " << i;
            }
        }
    }
}

// The write-or-add choice follows the host's current call at every block,
// and blocks of other lengths keep the channels in step.
TEST(HostIO, OutputModeFollowsEachHostCall) {
    HostRig h({{1, 1}, {2, 2}});
    h.rig.open();
    // Switches in both directions, and also repeats a mode, so a choice kept from an earlier block
    // would fail.
    const bool calls[] = {false, true, true, false, true};
    // The 100-sample block stops inside a grid cell, so the next 300 samples run as passes of 28,
    // 128, 128 and 16. The buffers must advance by the pass length, not by the sub-block size.
    const int lengths[] = {512, 512, 100, 300, 7};
    for (size_t b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        auto ins = channels(lengths[b], 0.1f * static_cast<float>(b), 1.0f);
        auto outs = channels(lengths[b], 5.0f, 6.0f);
        const auto before = outs;
        h.host_call(calls[b], ins, outs);
        for (size_t k = 0; k < 2; ++k)
            for (size_t i = 0; i < ins[k].size(); ++i)
                ASSERT_FLOAT_EQ(outs[k][i], calls[b] ? ins[k][i] : before[k][i] + ins[k][i]) << k << " " << i;
    }
}

// Without a plug-in object the modules still run: the output is written.
TEST(HostIO, WithoutAPluginObjectTheOutputIsWritten) {
    Rig rig(64);
    auto* in = rig.root->add(new ug_vst_in(), 10);
    auto* out = rig.root->add(new ug_vst_out(), 0);
    in->append_plug(new UPlug(in, DR_OUT, DT_FSAMPLE));
    out->append_plug(new UPlug(out, DR_IN, DT_FSAMPLE));
    // The audio pins were appended by hand after add(), so they have to be counted again before
    // opening.
    in->count_audio_pins();
    out->count_audio_pins();
    ug_base::connect_plugs(in->get_plug(1), out->get_plug(1));
    rig.open();
    // The 9.0 already in the destination tells the modes apart: writing leaves 0.5, adding would
    // leave 9.5.
    std::vector<float> src(64, 0.5f), dst(64, 9.0f);
    // With a single channel, the address of one pointer serves as the whole array of channel
    // pointers.
    float* s = src.data();
    float* d = dst.data();
    in->set_host_buffers(&s);
    out->set_host_buffers(&d);
    rig.master.run_sub_blocks(64);
    for (float v : dst) ASSERT_FLOAT_EQ(v, 0.5f);
    // No host arrays: nothing is read or written.
    in->set_host_buffers(nullptr);
    out->set_host_buffers(nullptr);
    rig.master.run_sub_blocks(64);
    EXPECT_EQ(out->host_pointer(0), nullptr);
}

// Host MIDI written into the input's ring reaches the output's reader when
// the two MIDI pins are wired.
TEST(HostIO, MidiRingAndReader) {
    HostRig h({{1, 1}, {2, 2}});
    // Wired before opening, after which the output's reader is expected to have the input's ring
    // as its source.
    ug_base::connect_plugs(h.in->get_plug(ug_vst_in::PN_MIDI_OUT), h.out->get_plug(ug_vst_out::PN_MIDI_IN));
    h.rig.open();
    EXPECT_EQ(h.out->midi_reader().source(), &h.in->midi_ring());
    // No pass runs between this push and the pop below, so the reader takes the event straight
    // from the ring.
    h.in->midi_ring().push(MidiEvent{h.in->own_clock() + 10, 0, midi_word(0x90, 60, 100)});
    ASSERT_FALSE(h.out->midi_reader().is_empty());
    EXPECT_EQ(h.out->midi_reader().pop().word, midi_word(0x90, 60, 100));
}

TEST(HostIO, IoModuleSleepsFromItsFirstPass) {
    Rig rig(32);
    auto* io = rig.root->add(new ug_io_mod());
    EXPECT_EQ(io->get_flags() & (UGF_CONTAINER_IO | UGF_VOICE_STOP), UGF_CONTAINER_IO | UGF_VOICE_STOP);
    EXPECT_EQ(io->plug_count(), 0) << "the spare is a dynamic pin";
    rig.open();
    // Opening leaves the unit in the active list; it takes one pass for it to drop out.
    EXPECT_TRUE(in_active_list(rig.master, io));
    rig.master.run_sub_blocks(32);
    EXPECT_FALSE(in_active_list(rig.master, io));
    EXPECT_TRUE(io->is_sleeping());
}

TEST(HostIO, SoundCardModulesProduceAndConsumeNothing) {
    Rig rig(32);
    auto* card_in = rig.root->add(new ug_soundcard_in(), 10);
    auto* card_out = rig.root->add(new ug_soundcard_out(), 0);
    ASSERT_EQ(card_in->plug_count(), 12);
    ASSERT_EQ(card_out->plug_count(), 12);
    EXPECT_TRUE(card_out->has_flag(UGF_VOICE_STOP));
    EXPECT_FALSE(card_in->has_flag(UGF_VOICE_STOP));
    for (int k = 0; k < 12; ++k) ug_base::connect_plugs(card_in->get_plug(k), card_out->get_plug(k));
    rig.open();
    rig.master.run_sub_blocks(32);
    rig.master.run_sub_blocks(32);
    for (int k = 0; k < 12; ++k) {
        const USampBlock* b = card_in->get_plug(k)->get_sample_block();
        for (int i = 0; i < 32; ++i) ASSERT_EQ(b->get(i), 0.0f);
    }
}

TEST(HostIO, PinDeclarations) {
    struct Pin {
        const char* name;
        int32_t direction;
        int32_t datatype;
        const char* def;
        uint32_t flags;
        const char* help;
    };
    struct Type {
        const char* name;
        // The unique_ptr makes Type movable but not copyable, which is why the table is filled by
        // push_back() and not from an initializer list.
        std::unique_ptr<ug_base> unit;
        std::vector<Pin> pins;
    };
    std::vector<Type> types;
    types.push_back({"VST Input", std::make_unique<ug_vst_in>(),
                     {{"MIDI Out", DR_OUT, DT_MIDI, "0", 0, ""}, {"Audio", DR_OUT, DT_FSAMPLE, "", 0x8, ""}}});
    types.push_back({"VST Output", std::make_unique<ug_vst_out>(),
                     {{"MIDI In", DR_IN, DT_MIDI, "0", 0, ""}, {"Audio", DR_IN, DT_FSAMPLE, "", 0x248, ""}}});
    types.push_back({"IO Mod", std::make_unique<ug_io_mod>(),
                     {{"Spare", DR_CONTAINER_IO, DT_FSAMPLE, "0", 0x4C,
                       "Connection to modules outside (at higher level of structure)"}}});
    for (const Type& t : types) {
        InterfaceObjectArray got;
        t.unit->declare_pins(got);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(got.size(), t.pins.size()) << t.name;
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(std::string(t.name) + " pin " + std::to_string(i));
            EXPECT_EQ(got[i].get_name(), t.pins[i].name);
            EXPECT_EQ(got[i].get_direction(), t.pins[i].direction);
            EXPECT_EQ(got[i].get_datatype(), t.pins[i].datatype);
            EXPECT_EQ(got[i].get_default(), t.pins[i].def);
            EXPECT_EQ(got[i].get_list(), "");
            EXPECT_EQ(got[i].get_flags(), t.pins[i].flags);
            EXPECT_EQ(got[i].get_help(), t.pins[i].help);
        }
        // create() returns a new object that the caller owns. Comparing dynamic types catches a
        // class that inherits create() from its base and so makes the wrong kind of unit.
        std::unique_ptr<ug_base> twin(t.unit->create());
        EXPECT_EQ(typeid(*twin), typeid(*t.unit)) << t.name;
    }
    // The twelve sound-card channels, each bound to a buffer of its own.
    ug_soundcard_in card_in;
    ug_soundcard_out card_out;
    InterfaceObjectArray ins, outs;
    card_in.declare_pins(ins);
    card_out.declare_pins(outs);
    ASSERT_EQ(ins.size(), 12u);
    ASSERT_EQ(outs.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(ins[i].get_name(), std::to_string(i + 1));
        EXPECT_EQ(ins[i].get_direction(), DR_OUT);
        EXPECT_EQ(ins[i].get_flags(), 0u);
        EXPECT_EQ(outs[i].get_name(), std::to_string(i + 1));
        EXPECT_EQ(outs[i].get_direction(), DR_IN);
        EXPECT_EQ(outs[i].get_flags(), 0x200u);
        EXPECT_NE(ins[i].get_buffer_ptr(), nullptr);
        if (i > 0) {
            EXPECT_NE(ins[i].get_buffer_ptr(), ins[i - 1].get_buffer_ptr());
        }
    }
}

}  // namespace host_io_test
