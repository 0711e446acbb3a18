// "Control Plugs": the document's pending texts and feature binding, the
// engine's running averages and their reports, the timer that stops one
// check after the inputs went quiet, and long blocks that keep the
// average bounded.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/control_plugs.h"
#include "document/feature_info.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "document/plug_controled.h"
#include "engine/engine_build.h"
#include "engine/ug_control_plugs.h"
#include "tests/document/test_modules.h"
#include "tests/dsp/dsp_support.h"
#include "tools/writers/patch_writer.h"

namespace control_plugs_test {

using namespace doc_test;
using namespace dsp_test;

namespace {

struct PinSpec {
    const char* name;
    int32_t direction;
    int32_t datatype;
    const char* value;
};

// A "Control Plugs" module as stored, with these controled pins.
std::unique_ptr<CControlPlugs> read_plugs(const std::vector<PinSpec>& pins, bool plain_first = false) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& m = w.module("Control Plugs");
    EXPECT_EQ(m.class_name, "CControlPlugs");
    if (!plain_first) m.pins.clear();
    for (const PinSpec& p : pins) m.add_controled_pin(0, p.name, p.direction, p.datatype).value = p.value;
    ArchiveBuilder b;
    b.set_file_version(94994);
    w.write(b, m);
    LoadVersionScope scope(94994);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<CUG> read(ar.ReadObjectOf<CUG>());
    auto* plugs = dynamic_cast<CControlPlugs*>(read.get());
    if (!plugs) return nullptr;
    read.release();
    plugs->AfterLoad();
    return std::unique_ptr<CControlPlugs>(plugs);
}

struct PlugsRig {
    PlugsRig(const std::vector<PinSpec>& pins, int host_block = 16, float rate = 44100.0f)
        : rig(host_block, rate), doc(read_plugs(pins)) {
        EngineBuildScope build(&rig.master);
        doc->AddToEngine(rig.root.get(), rig.root.get());
        unit = dynamic_cast<ug_control_plugs*>(doc->engine_object());
    }
    ~PlugsRig() { doc->ForgetEngineObject(); }
    // A source in place of the pin's document value.
    FunctionSource* feed(int pin, Segments s) {
        auto* src = rig.root->add(new FunctionSource(std::move(s)), 4);
        unit->get_plug(pin)->delete_connections();
        ug_base::connect_plugs(src->out(), unit->get_plug(pin));
        return src;
    }
    void open() { rig.open(); }
    // Runs n host blocks; refreshes the document after each block that
    // asked.
    void run(int blocks) {
        for (int b = 0; b < blocks; ++b) {
            rig.master.run_sub_blocks(rig.master.sub_block_size());
            if (!rig.app.gui_updates.empty()) {
                ++refreshes;
                doc->Refresh();
                rig.app.gui_updates.clear();
            }
        }
    }
    float pin_value(int pin) {
        auto* v = dynamic_cast<variable<float>*>(doc->PlugAt(pin)->bound_feature());
        return v ? v->Get() : -99.0f;
    }
    bench::Rig rig;
    std::unique_ptr<CControlPlugs> doc;
    ug_control_plugs* unit = nullptr;
    int refreshes = 0;
};

}  // namespace

TEST(ControlPlugs, PendingTextsForTextInputsOnly) {
    PlugsRig t({{"Name", DR_IN, DT_TEXT, "a"}, {"Number", DR_IN, DT_FLOAT, "1"}, {"Other", DR_IN, DT_TEXT, "b"}});
    ASSERT_TRUE(t.unit);
    const auto& texts = t.doc->pending_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->pin_index(), 0);
    EXPECT_EQ(texts[1]->pin_index(), 2);
    EXPECT_EQ(texts[1]->Text(), "b");
    // Posted twice before the refresh: the second shows.
    t.doc->PostPinText(2, "first");
    t.doc->PostPinText(2, "second");
    t.doc->Refresh();
    auto* v = dynamic_cast<variable<std::string>*>(t.doc->PlugAt(2)->bound_feature());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Get(), "second");
}

TEST(ControlPlugs, FeaturesAndCommands) {
    auto doc = read_plugs({{"A", DR_IN, DT_FSAMPLE, "0"}, {"B", DR_OUT, DT_FSAMPLE, "0"}}, true);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->PlugCount(), 3);
    feature_info info;
    ASSERT_TRUE(doc->DescribeFeature(1, info));
    EXPECT_EQ(info.name, "B") << "feature 1 is the second controled pin, the third pin";
    EXPECT_EQ(info.feature, doc->PlugAt(2)->bound_feature());
    EXPECT_EQ(info.control, nullptr) << "an output's variable is no relay";
    ASSERT_TRUE(doc->DescribeFeature(0, info));
    EXPECT_NE(info.control, nullptr) << "an input's relay binds its control side";
    EXPECT_FALSE(doc->DescribeFeature(2, info));
    const int before = doc->PlugCount();
    doc->OnCommand(34922);
    EXPECT_EQ(doc->PlugCount(), before);
    // The panel control registration is cleared only by its owner.
    CUG a, b;
    doc->SetPanelControl(&a);
    doc->ClearPanelControl(&b);
    EXPECT_EQ(doc->panel_control(), &a);
    doc->ClearPanelControl(&a);
    EXPECT_EQ(doc->panel_control(), nullptr);
}

TEST(ControlPlugs, PeriodFollowsTheRate) {
    PlugsRig a({{"In", DR_IN, DT_FSAMPLE, "0"}}, 16, 44100.0f);
    a.open();
    EXPECT_EQ(a.unit->period(), 4410);
    PlugsRig b({{"In", DR_IN, DT_FSAMPLE, "0"}}, 16, 48000.0f);
    b.open();
    EXPECT_EQ(b.unit->period(), 4800);
}

// A constant 5 V: the average approaches 0.5 and the widget follows; once
// the input stops streaming one more check runs and the module sleeps; a
// new change wakes it. Pin 0 is never averaged.
TEST(ControlPlugs, AveragesReportsAndSleep) {
    PlugsRig t({{"Zero", DR_IN, DT_FSAMPLE, "0"}, {"In", DR_IN, DT_FSAMPLE, "0"}});
    t.feed(0, constant(0.9f, false));
    t.feed(1, {{0, ST_RUN, [](uint32_t) { return 0.5f; }}, {44100, ST_ONE_OFF, [](uint32_t) { return 0.5f; }}});
    t.open();
    ASSERT_EQ(t.unit->averaged_inputs().size(), 1u) << "pin 0 is skipped";
    EXPECT_EQ(t.unit->averaged_inputs()[0]->pin_index, 1);
    t.run(2756);  // to 44096
    EXPECT_NEAR(t.pin_value(1), 0.5f, 1e-4f);
    EXPECT_EQ(t.pin_value(0), 0.0f) << "pin 0's widget is not fed";
    EXPECT_TRUE(t.unit->timer_running());
    t.run(3 * 4410 / 16);
    EXPECT_FALSE(t.unit->timer_running()) << "one more check after the input stopped, then asleep";
    EXPECT_FALSE(bench::in_active_list(t.rig.master, t.unit));
}

// Sub-blocks longer than 1000 samples (host blocks of 1009): the average
// converges instead of diverging.
TEST(ControlPlugs, LongBlocksKeepTheAverageBounded) {
    PlugsRig t({{"Zero", DR_IN, DT_FSAMPLE, "0"}, {"In", DR_IN, DT_FSAMPLE, "0"}}, 1009);
    ASSERT_EQ(t.rig.master.sub_block_size(), 1009);
    t.feed(1, constant(0.3f, true));
    t.open();
    t.run(200);
    EXPECT_NEAR(t.unit->averaged_inputs()[0]->average.load(), 0.3f, 1e-5f);
    EXPECT_NEAR(t.pin_value(1), 0.3f, 1e-4f);
}

}  // namespace control_plugs_test
