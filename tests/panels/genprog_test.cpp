// GenProg: the band map, gene breeding and application, the document's
// score, selection window, clicks and colours, and the optimiser end to
// end on two small synths: identical ones give equal frames (a perfect
// match scores 0), and a search over the clone's level improves the best
// score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "common/shared_random.h"
#include "document/container.h"
#include "document/gene_array.h"
#include "document/module_info.h"
#include "document/plug.h"
#include "engine/engine_build.h"
#include "engine/ug_container.h"
#include "modules/dsp/ug_genprog.h"
#include "panels/genprog_document.h"
#include "tests/document/test_modules.h"
#include "tests/document/test_parameter.h"
#include "tests/engine/test_bench.h"

namespace genprog_test {

using namespace doc_test;

// ---- genes ----------------------------------------------------------------------

namespace {

// A parameter of a datatype and range that records the texts it is given.
struct GeneParameter : generic_parameter {
    GeneParameter(int32_t type, std::string list) : type_(type), list_(std::move(list)) {}
    std::string GetUnitText() override { return {}; }
    bool IsPerProgram() override { return true; }
    bool IsNameEditable() override { return false; }
    bool IsValueEditable() override { return true; }
    std::string GetValueText() override { return value; }
    void SetValueText(const std::string& text) override {
        value = text;
        ++sets;
    }
    std::string GetName() override { return "gene"; }
    void SetName(const std::string&) override {}
    int32_t GetDatatype() override { return type_; }
    std::string GetListText() override { return list_; }
    std::string GetHelpText() override { return {}; }
    std::string GetFileExtension() override { return {}; }
    bool IsFileName() override { return false; }
    std::string value;
    int sets = 0;
    int32_t type_;
    std::string list_;
};

}  // namespace

TEST(GenProgGenes, BreedAndApply) {
    shared_random_seed(3);
    GeneParameter one(DT_ENUM, "range 4,4");
    std::unique_ptr<gp_array> e(one.NewGeneArray(3));
    e->set_short(0, 1);
    e->set_short(1, 2);
    for (int i = 0; i < 5000; ++i) {
        e->breed(2, 0, 1);
        ASSERT_TRUE(e->get_short(2) == 1 || e->get_short(2) == 2 || e->get_short(2) == 4) << e->get_short(2);
    }
    GeneParameter d(DT_DOUBLE, "");
    std::unique_ptr<gp_array> g(d.NewGeneArray(3));
    g->set_double(0, 5.0);
    g->set_double(1, 5.0);
    for (int i = 0; i < 200; ++i) {
        g->breed(2, 0, 1);
        ASSERT_LE(std::fabs(g->get_double(2) - 5.0), 0.0025 + 1e-12);
    }
    g->apply_member(2);
    EXPECT_NEAR(std::stod(d.value), g->get_double(2), 1e-6) << d.value;
    EXPECT_EQ(d.value.find('.'), 1u) << "\"%f\": " << d.value;
    e->apply_member(0);
    EXPECT_EQ(one.value, "1");
    for (int32_t kind : {DT_BOOL, DT_TEXT, DT_FSAMPLE}) {
        GeneParameter p(kind, "");
        std::unique_ptr<gp_array> a(p.NewGeneArray(2));
        a->randomise();
        a->breed(1, 0, 0);
        a->apply_member(0);
        EXPECT_EQ(p.sets, 0) << "kind " << kind << " is left alone";
    }
}

// Breeding an enum whose minimum equals its maximum always mutates to it.
TEST(GenProgGenes, EnumMutationWithinItsRange) {
    shared_random_seed(11);
    GeneParameter p(DT_ENUM, "range 2,9");
    std::unique_ptr<gp_array> a(p.NewGeneArray(3));
    a->set_short(0, 5);
    a->set_short(1, 5);
    int mutated = 0;
    for (int i = 0; i < 40000; ++i) {
        a->breed(2, 0, 1);
        const int16_t v = a->get_short(2);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 9);
        mutated += v != 5;
    }
    EXPECT_GT(mutated, 0) << "about 1 in 4096 mutate";
    EXPECT_LT(mutated, 40);
}

// ---- document -------------------------------------------------------------------

TEST(GenProgDocument, ScoreColoursAndClicks) {
    Ctl_GenProg doc;
    EXPECT_EQ(doc.Error(), 0.0f);
    for (int i = 0; i < ug_genprog::kFrameStore; ++i) doc.current_frames()[i] = 0.5f;
    EXPECT_FLOAT_EQ(doc.Error(), -0.5f);
    EXPECT_EQ(doc.colour(0), 176u | 2u << 8 | 29u << 16);
    EXPECT_EQ(doc.colour(99), 34u | 254u << 8 | 78u << 16);
    EXPECT_EQ(doc.display_mode(), Ctl_GenProg::DISPLAY_CURRENT);
    doc.OnClick(20, 50);
    EXPECT_EQ(doc.selected_band(), 128);
    for (int32_t want : {2, 3, 0}) {
        doc.OnClick(95, 10);
        EXPECT_EQ(doc.display_mode(), want);
    }
    EXPECT_FALSE(doc.stop_requested());
    doc.OnClick(95, 95);
    EXPECT_TRUE(doc.stop_requested());
}

// A new population scores -10000 each; from the cursor at column 9, row 9
// the window wraps to columns 9, 0, 1 and rows 9, 0, 1: the worst of it is
// tested next and bred from the best.
TEST(GenProgDocument, SelectionWindowWraps) {
    Ctl_GenProg doc;
    doc.SetupPopulation();
    ASSERT_EQ(doc.scores().size(), 100u);
    EXPECT_EQ(doc.scores()[37], -10000.0f);
    // Scores: the window's members get distinct values; others stay.
    auto& scores = const_cast<std::vector<float>&>(doc.scores());
    const int window[] = {99, 9, 19, 90, 0, 10, 91, 1, 11};
    for (int k = 0; k < 9; ++k) scores[static_cast<size_t>(window[k])] = -1.0f - k;
    scores[0] = -0.1f;   // the best
    scores[11] = -50.0f;  // the worst
    doc.set_cursor(6, 9);  // += 3 makes column 9, row 9
    std::srand(2);
    doc.SelectNext();
    EXPECT_TRUE(doc.current_individual() == 11 || doc.current_individual() == 0) << doc.current_individual();
}

// ---- end to end -----------------------------------------------------------------

namespace {

// A synth: a 220 Hz sine while a note is held, released over a few
// thousand samples, its amplitude the "Level" volts.
class TestSynth : public ug_base {
public:
    ug_base* create() override { return new TestSynth(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "", "", 0, ""));
        pin_list_add(list, InterfaceObject(&level_, "Level", DR_PARAMETER, DT_DOUBLE, "5", "", 0, ""));
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        set_block_routine(&TestSynth::render);
        get_plug(2)->set_pin_state(own_clock_, ST_RUN);
    }
    void process_with_events(int n) override {
        drain_midi_input(midi_in_, -1, 0);
        ug_base::process_with_events(n);
    }
    void handle_event(ug_event* e) override {
        if (e->event_type != UET_MIDI) return ug_base::handle_event(e);
        const uint32_t w = static_cast<uint32_t>(e->parm1);
        held_ = (w & 0xF0) == 0x90 && ((w >> 16) & 0x7F) != 0;
        if (held_) phase_ = 0.0;
    }
    void render(int offset, int count) {
        for (int i = 0; i < count; ++i) {
            envelope_ = held_ ? 1.0 : envelope_ * 0.998;
            if (envelope_ < 1e-9) envelope_ = 0.0;
            phase_ += 220.0 / 44100.0;
            out_[offset + i] = static_cast<float>(envelope_ * level_ * 0.1 * std::sin(2.0 * std::numbers::pi * phase_));
        }
    }

private:
    midi_input midi_in_;
    double level_ = 5.0;
    float* out_ = nullptr;
    bool held_ = false;
    double envelope_ = 0.0;
    double phase_ = 0.0;
};

// The synth's document: its "Level" is also a gene (a parameter with one
// value per program) that the optimiser sets.
class TestSynthDoc : public CUG {
public:
    explicit TestSynthDoc(Module_Info* type) : CUG(type) { add_extra_parameter(std::make_unique<Level>(this)); }

private:
    struct Level : GeneParameter {
        explicit Level(CUG* owner) : GeneParameter(DT_DOUBLE, ""), owner_(owner) {}
        std::string GetValueText() override { return owner_->FindPlug("Level")->GetValueText(); }
        void SetValueText(const std::string& text) override { owner_->FindPlug("Level")->SetValueText(text); }
        CUG* owner_;
    };
};

ug_base* make_synth() { return new TestSynth(); }
CDocOb* make_synth_doc(Module_Info* type) { return new TestSynthDoc(type); }

struct GenProgRig {
    explicit GenProgRig(const char* mode) : rig(256) {
        types.registry.RegisterModule(
            new Module_Info("Test Synth", "", 0, 0, &make_synth_doc, &make_synth, 0x100, "", 799));
        top = types.make<CContainer>("Container");
        trigger = add("GenProg Trigger");
        reference = add("Test Synth");
        clone = add("Test Synth");
        gp = dynamic_cast<Ctl_GenProg*>(add("GenProg"));
        gp->FindPlug("Mode")->SetValueText(mode);
        wire(trigger, "MIDI Out(Original)", reference, "MIDI In");
        wire(trigger, "MIDI Out(Clone)", clone, "MIDI In");
        wire(reference, "Out", gp, "Original");
        wire(clone, "Out", gp, "Clone");
    }
    CUG* add(const char* type) { return dynamic_cast<CUG*>(top->AddChild(types.registry.CreateModule(type))); }
    void wire(CUG* a, const char* out, CUG* b, const char* in) {
        ASSERT_TRUE(top->CreateWire(a->FindPlug(out), b->FindPlug(in)));
    }
    void start() {
        EngineBuildScope scope(&rig.master);
        engine = top->CreateEngineObject();
        top->PrepareEngine();
        rig.master.open(engine);
        rig.master.set_running(true);
        unit = dynamic_cast<ug_genprog*>(gp->engine_object());
    }
    ~GenProgRig() {
        top->ForgetEngineObject();
        delete engine;
        delete top;
    }
    // Runs blocks; the documents that asked are refreshed after each (the
    // GUI thread's idle pass).
    void run(int blocks) {
        for (int b = 0; b < blocks; ++b) {
            rig.master.run_sub_blocks(256);
            std::vector<CUG*> asked;
            asked.swap(rig.app.gui_updates);
            for (CUG* d : asked) d->Refresh();
        }
    }
    TestTypes types;
    MessageRecorder boxes;
    bench::Rig rig;
    CContainer* top;
    CUG *trigger, *reference, *clone;
    Ctl_GenProg* gp;
    ug_base* engine = nullptr;
    ug_genprog* unit = nullptr;
};

constexpr int kRunBlocks = (51200 + 2048) / 256;

}  // namespace

TEST(GenProg, BandMapAt44100) {
    GenProgRig t("1");
    t.start();
    ASSERT_TRUE(t.unit);
    const auto& map = t.unit->band_map();
    EXPECT_EQ(map[0], -1);
    EXPECT_EQ(map[1], 2);
    EXPECT_EQ(map[2], 31);
    EXPECT_EQ(map[511], 255);
}

// Identical synths in Compare mode: the clone's frames equal the
// reference's, a perfect match scores 0, and the clone is played again and
// again without any document step.
TEST(GenProg, IdenticalSynthsGiveEqualFrames) {
    GenProgRig t("1");
    t.start();
    t.run(3 * kRunBlocks);
    ASSERT_TRUE(t.unit->reference_taken());
    EXPECT_TRUE(t.gp->genes().empty()) << "Compare mode sets up no population";
    float peak = 0.0f;
    for (int i = 0; i < ug_genprog::kFrameStore; ++i) peak = std::max(peak, t.gp->reference_frames()[i]);
    EXPECT_GT(peak, 0.5f) << "the reference sounded";
    EXPECT_EQ(t.gp->Error(), 0.0f);
    EXPECT_TRUE(t.boxes.texts.empty());
    EXPECT_FALSE(t.rig.master.queue_refused()) << "the message ring stays open";
}

// Program mode: each finished clone run is scored once, the next
// candidate goes into the clone's "Level" and the unit plays it after
// message 3; the best score improves towards 0 (the reference's 5 V).
TEST(GenProg, SearchImprovesTheBestScore) {
    shared_random_seed(5);
    std::srand(5);
    GenProgRig t("0");
    t.reference->FindPlug("Level")->SetValueText("5");
    t.start();
    ASSERT_EQ(t.gp->genes().size(), 1u);
    t.run(2 * kRunBlocks);
    const int first_count = t.gp->evaluation_count();
    ASSERT_GE(first_count, 1);
    const float first_score = *std::max_element(t.gp->scores().begin(), t.gp->scores().end());
    t.run(25 * kRunBlocks);
    EXPECT_GT(t.gp->evaluation_count(), first_count + 15) << "one evaluation per run";
    EXPECT_EQ(t.gp->evaluation_count(), static_cast<int>(t.unit->finished_runs()));
    const float best = *std::max_element(t.gp->scores().begin(), t.gp->scores().end());
    EXPECT_GT(best, first_score);
    EXPECT_GT(best, -0.05f) << "a level close to the reference's";
    // "<STOP>": no further evaluation, the unit waits.
    t.gp->OnClick(95, 95);
    const int stopped = t.gp->evaluation_count();
    t.run(3 * kRunBlocks);
    EXPECT_EQ(t.gp->evaluation_count(), stopped);
    EXPECT_TRUE(t.unit->waiting_for_document());
}

// Without a trigger the unit says so once and stays idle; the engine's
// message ring stays open for the rest of the patch.
TEST(GenProg, WithoutATriggerOnlyThisUnitStops) {
    GenProgRig t("0");
    t.top->RemoveChild(t.trigger);
    delete t.trigger;
    t.start();
    t.run(10);
    ASSERT_EQ(t.rig.app.messages.size(), 1u);
    EXPECT_NE(t.rig.app.messages[0].find("You need a 'GenProg Trigger unit' to trigger the two synths"),
              std::string::npos);
    EXPECT_FALSE(t.rig.master.queue_refused());
}

// Nothing wired to "Clone": a message and no engine object.
TEST(GenProg, NeedsACloneSynth) {
    TestTypes types;
    MessageRecorder boxes;
    std::unique_ptr<CUG> doc(types.make("GenProg"));
    EXPECT_EQ(doc->CreateEngineObject(), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "GenProg needs a synth connected to 'Clone' input");
}

}  // namespace genprog_test
