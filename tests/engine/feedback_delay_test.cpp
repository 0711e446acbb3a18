// "Feedback Delay": the two halves in a hand-built graph (latency of one
// sub-block wherever the reader sits, states one sub-block later, the
// reported latency, sleeping), their pairing per voice in a polyphonic
// container, and the document that builds them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/container.h"
#include "document/line.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "engine/engine_build.h"
#include "engine/kv_exception.h"
#include "engine/ug_container.h"
#include "modules/dsp/ug_feedback_delay.h"
#include "panels/feedback_delay.h"
#include "document_build.h"
#include "test_bench.h"
#include "voice_units.h"

namespace feedback_delay_test {

using namespace bench;
using namespace voices;

namespace {

float wave(uint32_t t) { return 0.3f * std::sin(0.05f * static_cast<float>(t)) + 0.01f * static_cast<float>(t % 5); }

// A source streaming wave(t) from its own clock.
class WaveSource : public ug_base {
public:
    WaveSource() { set_block_routine(&WaveSource::stream); }
    ug_base* create() override { return new WaveSource(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        get_plug(0)->set_pin_state(own_clock_, ST_RUN);
    }
    void stream(int offset, int count) {
        for (int i = 0; i < count; ++i) out_[offset + i] = wave(own_clock_ + static_cast<uint32_t>(i));
    }
    float* out_ = nullptr;
};

// Source -> input half; output half -> probe, the probe at a sort order
// above or below every other unit.
struct PairRig {
    PairRig(int host_block, int32_t probe_order, ug_base* source = new WaveSource()) : rig(host_block) {
        src = rig.root->add(source, 20);
        in = rig.root->add(new ug_feedback_delay(), 5);
        out = rig.root->add(new ug_feedback_delay_out(), 15);
        link_feedback_delay(in, out);
        probe = rig.root->add(new RecordingProbe(), probe_order);
        ug_base::connect_plugs(src->get_plug(0), in->get_plug(ug_feedback_delay::PN_AUDIO_IN));
        // Through the input half's pin, as the document's wires do.
        ug_base::connect_plugs(in->get_plug(ug_feedback_delay::PN_AUDIO_OUT), probe->in());
        rig.open();
    }
    std::vector<float> run(int blocks) { return dsp_out(blocks); }
    std::vector<float> dsp_out(int blocks) {
        std::vector<float> y;
        const int g = rig.master.sub_block_size();
        for (int b = 0; b < blocks; ++b) {
            rig.master.run_sub_blocks(g);
            const float* buf = out->get_plug(ug_feedback_delay_out::PN_AUDIO_OUT)->get_buffer();
            y.insert(y.end(), buf, buf + g);
        }
        return y;
    }
    Rig rig;
    ug_base* src;
    ug_feedback_delay* in;
    ug_feedback_delay_out* out;
    RecordingProbe* probe;
};

}  // namespace

// The signal crosses the pair exactly one sub-block later (128 samples at
// host blocks of 512, 63 at 441), whether the reader runs before or after
// the input half would by its sort order; "Delay Time Out" reports the
// sub-block in milliseconds (1 V per ms).
TEST(FeedbackDelay, OneSubBlockOfLatencyWhereverTheReaderRuns) {
    for (int host : {512, 441}) {
        for (int32_t probe_order : {0, 10}) {
            SCOPED_TRACE("host block " + std::to_string(host) + ", reader order " + std::to_string(probe_order));
            PairRig p(host, probe_order);
            const int g = p.rig.master.sub_block_size();
            EXPECT_EQ(g, host == 512 ? 128 : 63);
            p.run(12);
            ASSERT_FALSE(p.probe->samples.empty());
            for (const auto& [t, v] : p.probe->samples) {
                const float want = t < static_cast<uint32_t>(g) ? 0.0f : wave(t - static_cast<uint32_t>(g));
                ASSERT_EQ(v, want) << "sample " << t;
            }
            const float* ms = p.out->get_plug(ug_feedback_delay_out::PN_DELAY_TIME_OUT)->get_buffer();
            EXPECT_FLOAT_EQ(ms[0], static_cast<float>(g) / 44100.0f * 100.0f);
        }
    }
    // 128 samples at 44.1 kHz: 2.902 ms, so 2.902 V.
    PairRig p(512, 0);
    p.run(2);
    EXPECT_NEAR(p.out->get_plug(ug_feedback_delay_out::PN_DELAY_TIME_OUT)->get_buffer()[5] * 10.0f, 2.902f, 0.001f);
    EXPECT_FALSE(in_active_list(p.rig.master, p.out)) << "the output half writes its latency and sleeps";
}

// "Audio In" turning static: "Audio Out" turns static one sub-block later
// (event 19) and holds the last value, and the input half sleeps after
// copying the last block.
TEST(FeedbackDelay, StatesCrossOneSubBlockLater) {
    auto* source = new ScriptedSource({{0, 0.0f, ST_RUN, 0.001f}, {300, 0.25f, ST_ONE_OFF}});
    PairRig p(512, 0, source);
    const int g = p.rig.master.sub_block_size();
    const auto y = p.run(8);
    std::vector<std::pair<uint32_t, int>> states;
    for (const Entry& e : p.probe->log)
        if (e.kind == 'S') states.emplace_back(e.time, e.offset);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[states.size() - 2], (std::pair<uint32_t, int>{static_cast<uint32_t>(g), ST_RUN}));
    EXPECT_EQ(states.back(), (std::pair<uint32_t, int>{300 + static_cast<uint32_t>(g), ST_ONE_OFF}));
    for (size_t t = 300 + static_cast<size_t>(g); t < y.size(); ++t) ASSERT_EQ(y[t], 0.25f) << t;
    EXPECT_FALSE(in_active_list(p.rig.master, p.in));
}

namespace {

// Note source -> oscillator -> feedback delay -> per-voice pass -> shared
// sink, polyphony 3.
struct PolyPair {
    PolyPair() : master(&app, 44100.0f, 64) {
        root.set_master(&master);
        root.set_polyphony(3);
        ns = add(new TestNoteSource());
        osc = add(new TestOsc());
        in = add(new ug_feedback_delay());
        out = add(new ug_feedback_delay_out());
        link_feedback_delay(in, out);
        pass = add(new TestPass(false));
        sink = add(new TestPass(true));
        ug_base::connect_plugs(ns->get_plug(0), osc->in());
        ug_base::connect_plugs(osc->out(), in->get_plug(ug_feedback_delay::PN_AUDIO_IN));
        ug_base::connect_plugs(in->get_plug(ug_feedback_delay::PN_AUDIO_OUT), pass->in());
        ug_base::connect_plugs(pass->out(), sink->in());
        root.finish_build();
        root.order_pass();
        root.clone_voices();
        master.open(&root);
        master.set_running(true);
    }
    template <class T>
    T* add(T* u) {
        u->set_master(&master);
        u->setup_from_declaration();
        u->count_audio_pins();
        root.add_unit_generator(u);
        return u;
    }
    template <class T>
    T* in_voice(int v) {
        for (ug_base* u : root.voice(v)->ugs)
            if (auto* t = dynamic_cast<T*>(u)) return t;
        return nullptr;
    }
    TestApplication app;
    KvAudioMaster master;
    ug_container root;
    TestNoteSource* ns;
    TestOsc* osc;
    ug_feedback_delay* in;
    ug_feedback_delay_out* out;
    TestPass* pass;
    TestPass* sink;
};

}  // namespace

// In a polyphonic container each voice gets its own linked pair, and each
// pair carries its own voice's signal.
TEST(FeedbackDelay, EachVoiceHasItsOwnPair) {
    PolyPair p;
    ASSERT_EQ(p.root.voice_count(), 3);
    EXPECT_TRUE(p.in->has_flag(UGF_PER_VOICE));
    EXPECT_TRUE(p.out->has_flag(UGF_PER_VOICE));
    std::vector<ug_feedback_delay*> ins;
    for (int v = 0; v < 3; ++v) {
        auto* in = p.in_voice<ug_feedback_delay>(v);
        auto* out = p.in_voice<ug_feedback_delay_out>(v);
        ASSERT_TRUE(in && out) << "voice " << v;
        EXPECT_EQ(in->partner(), out) << "voice " << v;
        EXPECT_EQ(out->partner(), in) << "voice " << v;
        for (ug_feedback_delay* other : ins) EXPECT_NE(other, in);
        ins.push_back(in);
    }
    // A note on voice 1 only: its pair's output sounds, the others' stay silent.
    p.root.allocate_voice(0, 0, 60, 100, 1);
    float level[3] = {0, 0, 0};
    for (int b = 0; b < 8; ++b) {
        p.master.run_sub_blocks(64);
        for (int v = 0; v < 3; ++v) {
            const float* y = p.in_voice<ug_feedback_delay_out>(v)->audio_out_samples();
            for (int i = 0; i < 64; ++i) level[v] = std::max(level[v], std::fabs(y[i]));
        }
    }
    EXPECT_EQ(level[0], 0.0f);
    EXPECT_GT(level[1], 0.1f);
    EXPECT_EQ(level[2], 0.0f);
}


// The document builds both halves into the same voice, wires from its
// "Audio Out" end at the output half, and a loop through it builds; the
// same loop without it is a feedback path.
TEST(FeedbackDelay, DocumentBuildsTheLinkedPairAndBreaksTheLoop) {
    {
        DocumentBuild d;
        CUG* a = d.add("Inverter");
        auto* fd = static_cast<CFeedbackDelay*>(d.add("Feedback Delay"));
        ASSERT_EQ(std::string(fd->GetRuntimeClass()->name), "CFeedbackDelay");
        d.wire(a, "Signal Out", fd, "Audio In");
        d.wire(fd, "Audio Out", a, "Signal in");
        ASSERT_NO_THROW(d.build());
        auto* in = dynamic_cast<ug_feedback_delay*>(fd->engine_object());
        ASSERT_TRUE(in);
        ASSERT_TRUE(fd->output_half());
        EXPECT_EQ(in->partner(), fd->output_half());
        EXPECT_EQ(fd->output_half()->partner(), in);
        EXPECT_EQ(fd->output_half()->document(), fd);
        bool together = false;
        for (ug_base* u : d.root->voice(0)->ugs) together = together || u == fd->output_half();
        EXPECT_TRUE(together) << "the output half is in the input half's voice";
        UPlug* a_in = a->engine_object()->get_plug(0);
        ASSERT_EQ(a_in->connections.size(), 1u);
        EXPECT_EQ(a_in->connections.front()->from->owner, fd->output_half());
        EXPECT_TRUE(in->get_plug(ug_feedback_delay::PN_AUDIO_OUT)->connections.empty());
    }
    {
        DocumentBuild d;
        CUG* a = d.add("Inverter");
        CUG* b = d.add("Inverter");
        d.wire(a, "Signal Out", b, "Signal in");
        d.wire(b, "Signal Out", a, "Signal in");
        try {
            d.build();
            ADD_FAILURE() << "the loop built";
        } catch (const KvException& e) {
            EXPECT_EQ(e.code, KvException::kFeedback);
        }
    }
}

// A disabled "Feedback Delay" makes no engine object and no output half.
TEST(FeedbackDelay, DisabledDocumentMakesNoOutputHalf) {
    DocumentBuild d;
    auto* fd = static_cast<CFeedbackDelay*>(d.add("Feedback Delay"));
    fd->ToggleDisabled();
    d.build();
    EXPECT_EQ(fd->engine_object(), nullptr);
    EXPECT_EQ(fd->output_half(), nullptr);
}

}  // namespace feedback_delay_test
