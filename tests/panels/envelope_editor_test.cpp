// The documents built with the signal modules: the envelope text of
// "Multistage Env" and the table it hands the engine, and the stored forms
// of "Multistage Env", "Feedback Delay" and the switches.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "panels/envelope_editor.h"
#include "panels/feedback_delay.h"
#include "panels/switch.h"
#include "tests/document/test_modules.h"
#include "tests/support/comma_locale.h"
#include "tools/writers/patch_writer.h"

namespace envelope_editor_test {

namespace {

std::unique_ptr<Ctl_Env_Edit> envelope(const std::string& text) {
    auto doc = std::make_unique<Ctl_Env_Edit>(GetModuleRegistry().FindModule("Multistage Env"));
    doc->SetValueText(0, text);
    return doc;
}

}  // namespace

// The default envelope: three points, the middle one the sustain point,
// and its table with the extra end entry.
TEST(EnvelopeEditor, DefaultEnvelopeAndItsTable) {
    Ctl_Env_Edit doc(GetModuleRegistry().FindModule("Multistage Env"));
    EXPECT_EQ(doc.GetValueText(0), Ctl_Env_Edit::kDefaultText);
    ASSERT_EQ(doc.points().size(), 3u);
    EXPECT_FLOAT_EQ(doc.points()[0].time, 0.1f);
    EXPECT_FLOAT_EQ(doc.points()[0].level, 1.0f);
    EXPECT_FLOAT_EQ(doc.points()[1].time, 0.4f);
    EXPECT_FLOAT_EQ(doc.points()[1].level, 0.8f);
    EXPECT_FLOAT_EQ(doc.points()[2].time, 1.0f);
    EXPECT_FLOAT_EQ(doc.points()[2].level, 0.0f);
    EXPECT_EQ(doc.sustain_point(), 1);
    EXPECT_EQ(doc.selected_point(), 0);
    const auto table = doc.BuildSegmentTable();
    const envelope_segment want[] = {{1.0f, 10.0f, 0}, {0.8f, 0.6667f, 1}, {0.0f, 1.3333f, 2}, {0.0f, 10.0f, 2}};
    ASSERT_EQ(table.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(table[i].level, want[i].level) << i;
        EXPECT_NEAR(table[i].rate, want[i].rate, 1e-4) << i;
        EXPECT_EQ(table[i].kind, want[i].kind) << i;
    }
    EXPECT_EQ(doc.GetDatatype(), 1);
}

// Texts as the parser reads them: points up to the first that is not
// "(" time "," level ")" in that order, "S" before a point marks the
// sustain, numbers that are not finite read as 0; an empty text becomes
// the default envelope.
TEST(EnvelopeEditor, ParsesTexts) {
    const struct {
        const char* text;
        size_t points;
        int sustain;
    } cases[] = {
        {"(0.1,1.0)S(0.4,0.8)(1.0,0.0)", 3, 1},
        {"(0.1,0.5)(0.3", 1, -1},
        {"no points", 0, -1},
        {")(0.1,0.5)", 0, -1},
        {"(0.1;0.5)", 0, -1},
        {",(0.1)(0.2,0.3)", 0, -1},
        {"S(0.1,0.5)", 1, 0},
        {"(0.1,0.5)S(0.2,0.2)S(0.3,0.0)", 3, 2},
        {"(0.1,0.5) junk (0.2,0.1)", 2, -1},
    };
    for (const auto& c : cases) {
        auto doc = envelope(c.text);
        EXPECT_EQ(doc->points().size(), c.points) << c.text;
        EXPECT_EQ(doc->sustain_point(), c.sustain) << c.text;
        if (!doc->points().empty()) {
            EXPECT_GE(doc->selected_point(), 0) << c.text;
        }
        const auto table = doc->BuildSegmentTable();
        EXPECT_EQ(table.size(), c.points + 1) << c.text;
        EXPECT_EQ(table.back().kind, envelope_segment::END) << c.text;
    }
    auto odd = envelope("(nan,inf)(1e999,0.5)");
    ASSERT_EQ(odd->points().size(), 2u);
    EXPECT_EQ(odd->points()[0].time, 0.0f);
    EXPECT_EQ(odd->points()[0].level, 0.0f);
    EXPECT_EQ(odd->points()[1].time, 0.0f);
    for (const envelope_segment& s : odd->BuildSegmentTable()) EXPECT_TRUE(std::isfinite(s.rate));
    auto empty = envelope("");
    EXPECT_EQ(empty->GetValueText(0), Ctl_Env_Edit::kDefaultText);
    EXPECT_EQ(empty->points().size(), 3u);
}

// The points text is written and read with a decimal point, also where the
// process's locale writes a decimal comma.
TEST(EnvelopeEditor, PointsTextsKeepTheirNumbersInACommaLocale) {
    const std::string written = "(0.100000,1.000000)S(0.400000,0.800000)(1.000000,0.000000)";
    EXPECT_EQ(envelope(Ctl_Env_Edit::kDefaultText)->PointsText(), written);
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << "no " << language << " locale (tools/setup.sh makes it)";
        auto doc = envelope("(0.125,0.5)S(0.25,1.0)(2.5,0.0)");
        ASSERT_EQ(doc->points().size(), 3u) << comma.name();
        EXPECT_EQ(doc->points()[0].time, 0.125f) << comma.name();
        EXPECT_EQ(doc->points()[0].level, 0.5f) << comma.name();
        EXPECT_EQ(doc->points()[2].time, 2.5f) << comma.name();
        EXPECT_EQ(doc->PointsText(), "(0.125000,0.500000)S(0.250000,1.000000)(2.500000,0.000000)") << comma.name();
        EXPECT_EQ(envelope(Ctl_Env_Edit::kDefaultText)->PointsText(), written) << comma.name();
        auto again = envelope(doc->PointsText());
        EXPECT_EQ(again->PointsText(), doc->PointsText()) << comma.name();
        EXPECT_EQ(again->sustain_point(), 1) << comma.name();
    }
}

// A very long text is read in one pass; the table the engine gets stops at
// 32000 points (its segment indexes are 16-bit).
TEST(EnvelopeEditor, LongTexts) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "(" + std::to_string(i * 0.001) + ",0.5)";
    auto doc = envelope(text);
    EXPECT_EQ(doc->points().size(), 100000u);
    const auto table = doc->BuildSegmentTable();
    ASSERT_EQ(table.size(), Ctl_Env_Edit::kMaxTablePoints + 1);
    EXPECT_EQ(table[Ctl_Env_Edit::kMaxTablePoints - 1].kind, envelope_segment::END);
}

// Two points at the same time: the rate uses a time difference of 0.0001 s;
// a flat segment has rate 0 (it lasts one sample in the engine).
TEST(EnvelopeEditor, SegmentRates) {
    const auto table = envelope("(0.2,0.5)(0.2,0.3)(0.4,0.3)")->BuildSegmentTable();
    ASSERT_EQ(table.size(), 4u);
    EXPECT_FLOAT_EQ(table[0].rate, 2.5f);
    EXPECT_NEAR(table[1].rate, 2000.0f, 0.01f);
    EXPECT_EQ(table[2].rate, 0.0f);
    EXPECT_EQ(table[2].kind, envelope_segment::END);
}

// A stored "Multistage Env" loads as its document with its texts per
// program; "Feedback Delay" and a switch load under their classes.
TEST(EnvelopeEditor, StoredDocumentsLoadUnderTheirClasses) {
    doc_test::MessageRecorder messages;
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& env = w.module("Multistage Env");
    ASSERT_EQ(env.class_name, "Ctl_Env_Edit");
    env.control->texts = {"(0.2,1.0)S(0.3,0.5)(0.6,0.0)", "(0.5,1.0)(1.0,0.0)"};
    env.pin("Ignore Program Change").value = "0";
    PatchWriter::Module& fd = w.module("Feedback Delay");
    PatchWriter::Module& sw = w.module("Switch (1->Many)");
    ASSERT_EQ(sw.class_name, "CSwitch");
    ArchiveBuilder b;
    b.set_file_version(94994);
    w.write(b, env);
    w.write(b, fd);
    w.write(b, sw);
    LoadVersionScope scope(94994);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<CUG> e(ar.ReadObjectOf<CUG>());
    std::unique_ptr<CUG> f(ar.ReadObjectOf<CUG>());
    std::unique_ptr<CUG> s(ar.ReadObjectOf<CUG>());
    ASSERT_TRUE(e && f && s);
    auto* doc = dynamic_cast<Ctl_Env_Edit*>(e.get());
    ASSERT_TRUE(doc);
    doc->AfterLoad();
    EXPECT_EQ(doc->GetValueText(0), "(0.2,1.0)S(0.3,0.5)(0.6,0.0)");
    EXPECT_EQ(doc->GetValueText(1), "(0.5,1.0)(1.0,0.0)");
    ASSERT_EQ(doc->points().size(), 3u);
    EXPECT_EQ(doc->sustain_point(), 1);
    EXPECT_TRUE(dynamic_cast<CFeedbackDelay*>(f.get()));
    EXPECT_FALSE(f->IsInert());
    EXPECT_TRUE(dynamic_cast<CSwitch*>(s.get()));
    EXPECT_FALSE(s->IsInert());
    EXPECT_TRUE(messages.texts.empty());
}

}  // namespace envelope_editor_test
