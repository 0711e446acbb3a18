// The documents of "Slider", "List Entry", "Text Entry" and "Patch
// Select": button snapping, normalised values, the range a wire brings,
// the list a list entry offers, the "Program Name" list, the program a
// Patch Select leaves behind, and the stored forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/it_enum_list.h"
#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/container.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "panels/combo.h"
#include "panels/patch_select.h"
#include "panels/push_button.h"
#include "panels/slider.h"
#include "panels/text_entry.h"
#include "tests/document/test_modules.h"
#include "tools/writers/patch_writer.h"

namespace control_documents_test {

namespace {

// The bounds go in as pin texts, the way a document holds them. The slider has no container around
// it.
std::unique_ptr<Ctl_Slider> slider(const std::string& appearance, const std::string& lo, const std::string& hi) {
    auto s = std::make_unique<Ctl_Slider>(GetModuleRegistry().FindModule("Slider"));
    s->FindPlug("Appearance")->SetValueText(appearance);
    s->FindPlug("Lo Value")->SetValueText(lo);
    s->FindPlug("Hi Value")->SetValueText(hi);
    return s;
}

}  // namespace

TEST(ControlDocuments, ButtonAppearancesSnapToTheRangeEnds) {
    const struct {
        const char* appearance;
        double stored;
        double read;
    } cases[] = {
        {"4", 3.0, 0.0}, {"4", 5.0, 10.0}, {"4", 7.0, 10.0}, {"5", 3.0, 0.0},  {"6", 7.0, 10.0},
        {"8", 4.9, 0.0}, {"9", 5.1, 10.0}, {"7", 3.0, 3.0},  {"3", 7.0, 7.0}, {"-1", 3.0, 3.0},
    };
    for (const auto& c : cases) {
        auto s = slider(c.appearance, "0", "10");
        s->SetDoubleValue(0, c.stored);
        EXPECT_DOUBLE_EQ(s->GetDoubleValue(0), c.read) << c.appearance << " " << c.stored;
    }
}

TEST(ControlDocuments, SliderNormalisedValues) {
    auto s = slider("3", "-5", "5");
    // A normalised value maps linearly between the bounds: -5 + 0.25 * 10 = -2.5.
    s->set_normalised(0.25f);
    EXPECT_DOUBLE_EQ(s->GetDoubleValue(-1), -2.5);
    EXPECT_FLOAT_EQ(s->get_normalised(), 0.25f);
    EXPECT_EQ(s->text_for_normalised(1.0f), "5.000");
    // Input outside 0 to 1 is limited, so 3 stores the upper bound. NaN fails ordinary comparisons
    // and needs its own rule: it stores the lower bound.
    s->set_normalised(3.0f);
    EXPECT_DOUBLE_EQ(s->GetDoubleValue(-1), 5.0);
    s->set_normalised(std::numeric_limits<float>::quiet_NaN());
    EXPECT_DOUBLE_EQ(s->GetDoubleValue(-1), -5.0);

    // Equal bounds: 1, or 0 below Lo; any normalised value stores Lo.
    auto flat = slider("3", "2", "2");
    flat->SetDoubleValue(-1, 4.0);
    EXPECT_FLOAT_EQ(flat->get_normalised(), 1.0f);
    flat->SetDoubleValue(-1, 1.0);
    EXPECT_FLOAT_EQ(flat->get_normalised(), 0.0f);
    flat->set_normalised(0.7f);
    EXPECT_DOUBLE_EQ(flat->GetDoubleValue(-1), 2.0);
}

TEST(ControlDocuments, SliderTakesTheRangeItIsGiven) {
    auto s = slider("3", "0", "10");
    pin_range r;
    r.value_max = 8.0;
    r.value_min = -2.0;
    // The range is written back into the two pins as text with three decimals, so later readers of
    // the pins see the new bounds.
    s->SetRange(r);
    EXPECT_EQ(s->FindPlug("Lo Value")->GetValueText(), "-2.000");
    EXPECT_EQ(s->FindPlug("Hi Value")->GetValueText(), "8.000");
}

TEST(ControlDocuments, UnwiredListEntryOffersNone) {
    Ctl_Combo c(GetModuleRegistry().FindModule("List Entry"));
    // With no wire there is no list to take over, so a placeholder entry stands in, and the
    // normalised value is 0 although there is no real range to divide by.
    EXPECT_EQ(c.GetListText(), "<none>");
    EXPECT_TRUE(c.IsAutomatable());
    EXPECT_FLOAT_EQ(c.get_normalised(), 0.0f);
}

// Every program's text is one entry whose value is the program, whatever
// the text holds.
TEST(ControlDocuments, ProgramNameListSelectsEachProgram) {
    Ctl_Text t(GetModuleRegistry().FindModule("Text Entry"));
    // The title decides what the control offers: the list is empty until the name is "Program
    // Name".
    EXPECT_EQ(t.GetListText(), "");
    t.SetName("Program Name");
    const std::vector<std::string> names = {"A", "B", "C", "Lead, bright", "x=1", "range 1,2", ""};
    for (size_t i = 0; i < names.size(); ++i) t.SetValueText(static_cast<int32_t>(i), names[i]);
    const std::string list = t.GetListText();
    // The list is parsed back with the iterator, because commas and equals signs in a program's
    // text would otherwise split entries or change their values. 128 entries come out although
    // seven texts were set; the others are empty.
    std::vector<enum_entry> entries;
    it_enum_list it(list);
    for (it.First(); !it.IsDone(); it.Next()) entries.push_back(it.CurrentItem());
    ASSERT_EQ(entries.size(), 128u);
    // A comma is shown as a semicolon and an equals sign as a colon, so "range 1,2" becomes "range
    // 1;2" and stays a single entry.
    const std::vector<std::string> shown = {"A", "B", "C", "Lead; bright", "x:1", "range 1;2", ""};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].value, static_cast<int32_t>(i));
        EXPECT_EQ(entries[i].text, i < shown.size() ? shown[i] : std::string()) << i;
    }
    EXPECT_EQ(t.get_maximum(), 127);
    // The first program's text is never read as a range.
    t.SetValueText(0, "range 5");
    // A list that begins with "range" would be taken as a numeric range, so the first entry gets a
    // leading space. The nine characters compared are that space, the text and the equals sign.
    EXPECT_EQ(t.GetListText().compare(0, 9, " range 5="), 0);

    // With program changes ignored there is one value left, so the list shrinks to one entry and
    // the maximum drops from 127 to 0.
    t.FindPlug("Ignore Program Change")->SetValueText("1");
    EXPECT_EQ(t.GetListText(), " range 5=0");
    EXPECT_EQ(t.get_maximum(), 0);
}

namespace {

// A container of the registry's type with a Patch Select child.
struct SelectPatch {
    SelectPatch() {
        container.reset(static_cast<CContainer*>(CContainer::Create(GetModuleRegistry().FindModule("Container"))));
        select = new Ctl_PatchSel(GetModuleRegistry().FindModule("Patch Select"));
        container->AddChild(select);
        // A program other than 0 makes it visible whether a later step resets the program or
        // leaves it alone.
        container->SetCurrentProgram(3);
    }
    std::unique_ptr<CContainer> container;
    Ctl_PatchSel* select;
};

}  // namespace

TEST(ControlDocuments, DeletingAPatchSelectReturnsToProgramZero) {
    SelectPatch p;
    EXPECT_TRUE(p.container->HasPatchSelect());
    // The program was 3 before this call, so the 0 read afterwards comes from the deletion. The
    // select pointer is not used again.
    p.select->Delete();
    EXPECT_EQ(p.container->GetCurrentProgram(), 0);
}

// Closing the container at another program than 0 touches nothing that
// is gone (ASan watches).
TEST(ControlDocuments, ClosingAContainerLeavesItsProgramAlone) {
    SelectPatch p;
    EXPECT_EQ(p.container->GetCurrentProgram(), 3);
    p.container.reset();
}

// An old file stored the module as a control of one value; a count above
// 1 is read within that table and the stream stays aligned.
TEST(ControlDocuments, OldPatchSelectReadsItsStoredValues) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& sel = w.module("Patch Select");
    ASSERT_EQ(sel.class_name, "Ctl_PatchSel");
    sel.control = std::make_unique<PatchWriter::ControlPart>();
    sel.control->datatype = 0;
    // Five values stand where the old control had one. All five have to be consumed, or the slider
    // written next would be read from the wrong position.
    sel.control->ints = {7, 8, 9, 10, 11};
    PatchWriter::Module& after = w.module("Slider");
    after.control->doubles = {2.5};
    ArchiveBuilder b;
    b.set_file_version(49);
    w.write(b, sel);
    w.write(b, after);
    // The reader takes its version from this scope, so it has to match the version the bytes were
    // written with.
    LoadVersionScope scope(49);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<CUG> s(ar.ReadObjectOf<CUG>());
    std::unique_ptr<CUG> next(ar.ReadObjectOf<CUG>());
    auto* ps = dynamic_cast<Ctl_PatchSel*>(s.get());
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->GetType(), GetModuleRegistry().FindModule("Patch Select"));
    ASSERT_TRUE(ps->legacy_control());
    EXPECT_EQ(ps->legacy_control()->control_get_int(0), 7);
    auto* sl = dynamic_cast<Ctl_Slider*>(next.get());
    ASSERT_TRUE(sl);
    // The slider stored a single value, yet program 5 reads 2.5 after AfterLoad: one stored value
    // serves the other programs too.
    sl->AfterLoad();
    EXPECT_DOUBLE_EQ(sl->GetDoubleValue(5), 2.5);
}

TEST(ControlDocuments, StoredControlsLoadUnderTheirClasses) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& s = w.module("Slider");
    s.control->doubles = {1.0, 2.0, 3.0};
    PatchWriter::Module& c = w.module("List Entry");
    c.control->ints = {4};
    PatchWriter::Module& t = w.module("Text Entry");
    t.control->texts = {"one", "two"};
    PatchWriter::Module& b = w.module("Button");
    b.control->doubles = {5.0};
    ArchiveBuilder ab;
    ab.set_file_version(94994);
    // The objects are read back in this order, and the casts below rely on it: docs[0] is the
    // slider and docs[3] the button.
    for (PatchWriter::Module* m : {&s, &c, &t, &b}) w.write(ab, *m);
    LoadVersionScope scope(94994);
    MemorySource src(ab.bytes().data(), ab.size());
    CArchive ar(src);
    std::vector<std::unique_ptr<CUG>> docs;
    for (int i = 0; i < 4; ++i) {
        docs.emplace_back(ar.ReadObjectOf<CUG>());
        ASSERT_TRUE(docs.back());
        docs.back()->AfterLoad();
    }
    auto* slider_doc = dynamic_cast<Ctl_Slider*>(docs[0].get());
    auto* combo_doc = dynamic_cast<Ctl_Combo*>(docs[1].get());
    auto* text_doc = dynamic_cast<Ctl_Text*>(docs[2].get());
    auto* button_doc = dynamic_cast<Ctl_PushButton*>(docs[3].get());
    ASSERT_TRUE(slider_doc && combo_doc && text_doc && button_doc);
    // Several stored values go to their programs by position, so the third, 3.0, belongs to
    // program 2. The single values of the list entry and the button are read at programs 100 and 9
    // instead, which shows that they were spread.
    EXPECT_DOUBLE_EQ(slider_doc->GetDoubleValue(2), 3.0);
    EXPECT_EQ(combo_doc->control_get_int(100), 4);
    EXPECT_EQ(text_doc->GetValueText(1), "two");
    EXPECT_EQ(text_doc->file_type(), "xxx");
    EXPECT_DOUBLE_EQ(button_doc->GetDoubleValue(9), 5.0);
}

}  // namespace control_documents_test
