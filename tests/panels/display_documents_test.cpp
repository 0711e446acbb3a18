// The documents of the display modules: the console's pending and shown
// lines, the meters' refresh from their engine units (positions reaching
// the host stay within 0..1), the scope's buffer, and the stored forms.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "document/panel_services.h"
#include "document/plug.h"
#include "engine/engine_build.h"
#include "gui/bmp_ctrl.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/gui_panel_services.h"
#include "gui/module_title.h"
#include "gui/text_label.h"
#include "modules/dsp/ug_led.h"
#include "modules/dsp/ug_scope.h"
#include "panels/meter_documents.h"
#include "panels/scope_document.h"
#include "panels/text_console.h"
#include "tests/document/test_modules.h"
#include "tests/engine/test_bench.h"
#include "tests/gui/gui_fixtures.h"
#include "tools/writers/patch_writer.h"

namespace display_documents_test {

using namespace doc_test;

namespace {

std::vector<std::string> shown(const Ctl_tty& t) { return {t.shown_lines().begin(), t.shown_lines().end()}; }

}  // namespace

// Ten lines between two refreshes leave the last seven on the console.
TEST(TextConsole, TenLinesLeaveTheLastSeven) {
    NoteLog log;  // outlives the console, which notifies as it goes
    Ctl_tty tty;
    for (int i = 0; i < 10; ++i) tty.tty_post_line(("line " + std::to_string(i)).c_str());
    EXPECT_EQ(tty.pending_count(), 7) << "lines that could never show are not kept";
    static_cast<CDocOb&>(tty).AddListener(&log);
    tty.Refresh();
    EXPECT_EQ(shown(tty), (std::vector<std::string>{"line 3", "line 4", "line 5", "line 6", "line 7", "line 8",
                                                    "line 9"}));
    EXPECT_EQ(log.count(NC_PROGRAM), 1) << "the refresh repaints";
    tty.tty_post_line("line 10");
    tty.Refresh();
    EXPECT_EQ(tty.shown_lines().front(), "line 4");
    EXPECT_EQ(tty.shown_lines().back(), "line 10");
}

TEST(TextConsole, CommandsNewlinesAndEmptyLines) {
    Ctl_tty tty;
    tty.tty_post_line("first");
    tty.tty_post_line("a\nb");
    tty.tty_post_line("");
    tty.tty_post_line("<OTHER>");
    tty.Refresh();
    EXPECT_EQ(shown(tty), (std::vector<std::string>{"first", "ab", ""}));
    tty.tty_post_line("gone");
    tty.tty_post_line("<CLS>");
    tty.tty_post_line("after");
    EXPECT_EQ(tty.pending_count(), 1);
    tty.Refresh();
    EXPECT_EQ(shown(tty), (std::vector<std::string>{"after"})) << "a clear empties the console, lines after it show";
    tty.AddShownLine("<CLS>");
    EXPECT_TRUE(tty.shown_lines().empty());
    const std::string long_line(400, 'x');
    tty.tty_post_line(long_line.c_str());
    tty.Refresh();
    EXPECT_EQ(tty.shown_lines().back().size(), static_cast<size_t>(Ctl_tty::kMaxLineLength));
}

// Lines posted from another thread while the GUI thread refreshes: every
// refresh sees whole lines, and the console never holds more than it
// shows.
TEST(TextConsole, PostingFromAnotherThread) {
    Ctl_tty tty;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int i = 0; i < 20000; ++i) tty.tty_post_line(("line " + std::to_string(i)).c_str());
        done = true;
    });
    while (!done) {
        tty.Refresh();
        ASSERT_LE(tty.shown_lines().size(), 7u);
        for (const std::string& l : tty.shown_lines()) ASSERT_EQ(l.rfind("line ", 0), 0u) << l;
    }
    audio.join();
    tty.Refresh();
    EXPECT_EQ(tty.shown_lines().back(), "line 19999");
}

namespace {

// A display module of the registry in a running engine, its unwired inputs
// at the given texts.
struct DisplayRig {
    DisplayRig(const char* type, const std::vector<std::pair<std::string, std::string>>& pins) {
        doc.reset(dynamic_cast<CUG*>(GetModuleRegistry().CreateModule(type)));
        for (const auto& [name, text] : pins) doc->FindPlug(name)->SetValueText(text);
        EngineBuildScope build(&rig.master);
        doc->AddToEngine(rig.root.get(), rig.root.get());
        rig.open();
    }
    ~DisplayRig() { doc->ForgetEngineObject(); }
    // Runs n blocks, then refreshes the document when its unit asked.
    void run(int blocks) {
        for (int b = 0; b < blocks; ++b) rig.master.run_sub_blocks(16);
        if (!rig.app.gui_updates.empty()) doc->Refresh();
        rig.app.gui_updates.clear();
    }
    NoteLog log;
    bench::Rig rig{16};
    std::unique_ptr<CUG> doc;
};

}  // namespace

// The lamp: the unit's 100 is 1.0 ("1.000000" stored), 0 is 0.0; the value
// reaches the host (an output) as 0 or 1.
TEST(MeterDocuments, LedLevels) {
    DisplayRig t("LED Indicator", {{"Signal in", "5"}});
    auto* led = dynamic_cast<Ctl_LED*>(t.doc.get());
    ASSERT_TRUE(led);
    EXPECT_EQ(led->display_level(), 0.0f) << "before the first refresh";
    EXPECT_TRUE(led->IsOutput());
    EXPECT_FALSE(led->IsAutomatable());
    static_cast<generic_parameter*>(led)->AddListener(&t.log);
    t.run(4);
    EXPECT_EQ(led->display_level(), 1.0f);
    EXPECT_EQ(led->GetDoubleValue(0), 1.0) << "stored from \"1.000000\"";
    EXPECT_EQ(led->get_normalised(), 1.0f);
    ASSERT_GE(t.log.count(NC_VALUE), 1);
    EXPECT_EQ(t.log.seen.back().second, 0) << "a change the host hears";
}

// The peak meter's bar in decibels: its position reaches the host within
// 0..1 (silence, -100 at the unit, reports 0, not -1).
TEST(MeterDocuments, PeakMeterPositionsStayInTheUnitInterval) {
    DisplayRig silent("Peak Meter", {});
    auto* meter = dynamic_cast<Ctl_PeakMeter*>(silent.doc.get());
    ASSERT_TRUE(meter);
    EXPECT_TRUE(meter->IsOutput());
    EXPECT_TRUE(meter->IsAutomatable());
    for (int k = 0; k < 12; ++k) {
        silent.run(460);
        EXPECT_GE(meter->get_normalised(), 0.0f);
        EXPECT_LE(meter->get_normalised(), 1.0f);
    }
    EXPECT_FLOAT_EQ(meter->display_level(), -1.0f) << "the unit's -100";
    EXPECT_EQ(meter->get_normalised(), 0.0f);

    DisplayRig loud("Peak Meter", {{"Signal in", "5"}});
    auto* m5 = dynamic_cast<Ctl_PeakMeter*>(loud.doc.get());
    loud.run(1000);
    EXPECT_NEAR(m5->display_level(), 0.9f, 1e-4f);
    EXPECT_NEAR(m5->get_normalised(), 0.9f, 1e-4f);
    DisplayRig over("Peak Meter", {{"Signal in", "10"}, {"Response", "1"}});
    over.run(1000);
    EXPECT_EQ(dynamic_cast<Ctl_PeakMeter*>(over.doc.get())->get_normalised(), 1.0f);
}

// The volt meter shows volts; in AC RMS mode the root of the mean square.
TEST(MeterDocuments, VoltMeterReadings) {
    DisplayRig dc("Volt Meter", {{"Signal in", "2"}});
    auto* v = dynamic_cast<Ctl_VoltMeter*>(dc.doc.get());
    ASSERT_TRUE(v);
    dc.run(3000);
    EXPECT_NEAR(v->display_level(), 2.0f, 1e-3f);
    EXPECT_EQ(v->GetValueText(-1), "2.00");
    EXPECT_NEAR(v->get_normalised(), 0.2f, 1e-3f);

    DisplayRig ac("Volt Meter", {{"Signal in", "2"}, {"Mode", "1"}});
    auto* r = dynamic_cast<Ctl_VoltMeter*>(ac.doc.get());
    ac.run(3000);
    EXPECT_NEAR(r->display_level(), 2.0f, 1e-3f) << "the root of the mean square of a constant";

    DisplayRig neg("Volt Meter", {{"Signal in", "-3"}});
    neg.run(3000);
    auto* n = dynamic_cast<Ctl_VoltMeter*>(neg.doc.get());
    EXPECT_EQ(n->GetValueText(-1), "-3.000");
    EXPECT_EQ(n->get_normalised(), 0.0f) << "what reaches the host stays within 0..1";
}

// On the panel the volt meter is its title and a label on black that
// follows the reading.
TEST(MeterDocuments, VoltMeterPanelLabelFollowsTheReading) {
    set_panel_services(&gui_panel_services());
    DisplayRig t("Volt Meter", {{"Signal in", "2"}});
    CMyTextLabel* label = nullptr;
    {
        gui_test::ListBox group;
        group.view_id = VIEW_PANEL;
        t.doc->DecorateView(group);
        ASSERT_EQ(group.children.size(), 2u);
        for (CVisualOb* v : group.children)
            if (auto* l = dynamic_cast<CMyTextLabel*>(v); l && !dynamic_cast<CUGWndTitle*>(v)) label = l;
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "0.000") << "before the first refresh";
        EXPECT_EQ(label->back_colour(), 0x000000u);
        EXPECT_FALSE(label->label_flags() & LF_TRANSPARENT);
        t.run(3000);
        EXPECT_EQ(label->text(), "2.00");
        group.Close();
    }
    set_panel_services(nullptr);
}

// The lamp and the bar graph on the panel: the title, then a bitmap
// control of the skin image that follows the normalised value and takes no
// input.
TEST(MeterDocuments, LampAndBarGraphPanelControlsFollowTheValue) {
    set_panel_services(&gui_panel_services());
    const struct {
        const char* type;
    } cases[] = {{"LED Indicator"}, {"Peak Meter"}};
    for (const auto& c : cases) {
        DisplayRig t(c.type, {{"Signal in", "10"}});
        gui_test::ListBox group;
        group.view_id = VIEW_PANEL;
        t.doc->DecorateView(group);
        ASSERT_EQ(group.children.size(), 2u) << c.type;
        CMyBmpCtrl* control = nullptr;
        for (CVisualOb* v : group.children)
            if (auto* b = dynamic_cast<CMyBmpCtrl*>(v)) control = b;
        ASSERT_TRUE(control) << c.type;
        EXPECT_TRUE(control->HasFlag(VF_INPUT_DISABLED)) << c.type;
        EXPECT_EQ(control->value(), 0.0f) << c.type << " before the first refresh";
        t.run(1000);
        const float x = dynamic_cast<generic_parameter*>(t.doc.get())->get_normalised();
        EXPECT_GT(x, 0.5f) << c.type;
        EXPECT_FLOAT_EQ(control->value(), x * 100.0f) << c.type;
        group.Close();
    }
    set_panel_services(nullptr);
}

TEST(MeterDocuments, VoltMeterTextFormats) {
    const struct {
        float volts;
        const char* text;
    } cases[] = {{0.5f, "0.500"}, {2.0f, "2.00"}, {99.5f, "99.50"}, {150.0f, "150.0"}};
    for (const auto& c : cases) {
        DisplayRig t("Volt Meter", {{"Signal in", std::to_string(c.volts)}});
        t.run(3000);
        EXPECT_EQ(dynamic_cast<Ctl_VoltMeter*>(t.doc.get())->GetValueText(-1), c.text) << c.volts;
    }
}

// A reading the host stored in a program or bank reads back as itself,
// until the next refresh.
TEST(MeterDocuments, VoltMeterTextGivenBackReadsBackAsItself) {
    DisplayRig t("Volt Meter", {{"Signal in", "2"}});
    auto* v = dynamic_cast<Ctl_VoltMeter*>(t.doc.get());
    t.run(3000);
    ASSERT_EQ(v->GetValueText(-1), "2.00");
    v->SetValueText(-1, "0.000");
    EXPECT_EQ(v->GetValueText(-1), "0.000");
    v->SetValueText(-1, "1.09");
    EXPECT_EQ(v->GetValueText(-1), "1.09");
}

// The scope document gives its unit the buffer and knows which inputs are
// wired.
TEST(ScopeDocument, OwnsTheTraces) {
    DisplayRig t("Scope", {{"Signal A", "5"}});
    auto* scope = dynamic_cast<Ctl_Scope*>(t.doc.get());
    ASSERT_TRUE(scope);
    t.run(10);
    for (int k = 0; k < 100; ++k) EXPECT_EQ(scope->trace_a()[k], 0.5f) << k;
    EXPECT_FALSE(scope->a_wired()) << "a value, not a wire";
    EXPECT_FALSE(scope->state_error());
    EXPECT_EQ(scope->GetRect(128), (KvRect{0, 0, 100, 100}));
}

// The test-side writer writes each display document as it is stored; each
// loads under its class with its pins.
TEST(MeterDocuments, StoredDocumentsLoadUnderTheirClasses) {
    MessageRecorder messages;
    PatchWriter w(GetModuleRegistry());
    const char* types[] = {"LED Indicator", "Peak Meter", "Volt Meter", "Monitor", "MIDI Monitor", "Scope", "obs1"};
    std::vector<PatchWriter::Module*> modules;
    for (const char* t : types) modules.push_back(&w.module(t));
    ArchiveBuilder b;
    b.set_file_version(94994);
    for (auto* m : modules) w.write(b, *m);
    LoadVersionScope scope(94994);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::vector<std::unique_ptr<CUG>> read;
    for (size_t i = 0; i < modules.size(); ++i) {
        read.emplace_back(ar.ReadObjectOf<CUG>());
        ASSERT_TRUE(read.back()) << types[i];
        EXPECT_FALSE(read.back()->IsInert()) << types[i];
        EXPECT_EQ(read.back()->PlugCount(), static_cast<int>(modules[i]->pins.size())) << types[i];
    }
    EXPECT_TRUE(dynamic_cast<Ctl_LED*>(read[0].get()));
    EXPECT_TRUE(dynamic_cast<Ctl_PeakMeter*>(read[1].get()));
    EXPECT_TRUE(dynamic_cast<Ctl_VoltMeter*>(read[2].get()));
    EXPECT_TRUE(dynamic_cast<Ctl_tty*>(read[3].get()));
    EXPECT_TRUE(dynamic_cast<Ctl_tty*>(read[4].get()));
    EXPECT_TRUE(dynamic_cast<Ctl_Scope*>(read[5].get()));
    auto* led = dynamic_cast<CLED*>(read[6].get());
    ASSERT_TRUE(led);
    EXPECT_EQ(led->stored_rect(), (KvRect{0, 0, 20, 20}));
    EXPECT_TRUE(messages.texts.empty());
}

}  // namespace display_documents_test
