/*
 * Checks the shared behaviour of control documents through small test controls in a fake patch:
 * value texts, the per-program table, notifications, pins, wiring and loading. Most tests build a
 * Fixture, add controls, attach a NoteLog and compare three traces of a change: what listeners
 * heard, how often the engine was posted to, and how often the document was marked modified. The
 * loading tests write bytes with control_bytes and read them back under the same file version,
 * because the fields present depend on that version.
 */
#include "document/control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "document/archive/archive.h"
#include "document/line.h"
#include "document/load_version.h"
#include "document/plug.h"
#include "tests/panels/test_controls.h"
#include "tests/support/comma_locale.h"
#include "tools/writers/archive_builder.h"

namespace control_test {

using namespace doc_test;
using namespace ctl_test;

namespace {

struct Fixture {
    // Listeners are declared first so that they outlive the patch.
    NoteLog log, log2;
    Fixture() {
        register_control_types(types);
        patch.document = &doc;
        patch.registry = &types.registry;
    }
    TestControl* add(const std::string& type, const std::string& title = "C", int32_t id = 0) {
        return patch.add_control(types, type, title, id);
    }
    // The patch holds pointers to the types' registry and to doc, so both are declared before it
    // and are destroyed after it.
    TestTypes types;
    FakeDocument doc;
    TestPatch patch;
};

// A control has more than one base with an AddListener, so a direct call would be ambiguous. The
// reference selects the parameter side; tests that want the document side cast to CDocOb.
generic_parameter& param(CControl* c) { return *c; }

// A number's value text reads back exactly; the panel shows it with 3
// decimals below 1, 2 below 100, else 1. Both with a decimal point, also
// where the process's locale writes a decimal comma.
void expect_double_texts(TestControl* c, const std::string& when) {
    // The number of decimals follows the signed value before rounding: -3 is below 1 and gets
    // three, and 99.999 is below 100 and gets two, which rounds to "100.00" rather than "100.0".
    // The products with 0.123456f are floats widened to double, whose value text needs many digits
    // to read back exactly.
    const struct {
        double value;
        const char* text;
        const char* shown;
    } cases[] = {
        {0.5, "0.5", "0.500"},
        {12.345, "12.345", "12.35"},
        {250, "250", "250.0"},
        {-3, "-3", "-3.000"},
        {99.999, "99.999", "100.00"},
        {0, "0", "0.000"},
        {10.0 * static_cast<double>(0.123456f), "1.2345600128173828", "1.23"},
        {0.0003, "3e-04", "0.000"},
        {0.0005 * static_cast<double>(0.123456f), "6.172800064086914e-05", "0.000"},
    };
    for (const auto& k : cases) {
        c->SetDoubleValue(0, k.value);
        EXPECT_EQ(c->GetValueText(0), k.text) << when << ": " << k.value;
        EXPECT_EQ(c->ShownValueText(0), k.shown) << when << ": " << k.value;
        EXPECT_EQ(param(c).GetDisplayText(), k.shown) << when << ": " << k.value;
        // The value text goes through program 1 and is compared with plain equality, so a single
        // lost bit fails. The shown text is rounded and goes through program 2 with a tolerance.
        c->SetValueText(1, c->GetValueText(0));
        EXPECT_EQ(c->GetDoubleValue(1), k.value) << when << ": read back exactly";
        c->SetValueText(2, k.shown);
        // 0.005 is half a step of the second decimal, which 12.345 shown as 12.35 just about uses
        // up. The one case shown with a single decimal, 250, is exact.
        EXPECT_NEAR(c->GetDoubleValue(2), k.value, 0.005) << when << ": the shown text read back";
    }
}

}  // namespace

TEST(Control, DoubleTextsByMagnitude) {
    Fixture f;
    TestControl* c = f.add("Test Slider");
    expect_double_texts(c, "C locale");
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        // Without this check a missing locale would leave the decimal point in place and the comma
        // cases would pass without testing anything.
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << "no " << language << " locale (tools/setup.sh makes it)";
        expect_double_texts(c, comma.name());
    }
    TestControl* n = f.add("Test Choice");
    n->SetValueText(0, "42");
    EXPECT_EQ(n->GetValueText(0), "42");
    EXPECT_EQ(n->ShownValueText(0), "42");
    EXPECT_EQ(n->control_get_int(0), 42);
    TestControl* t = f.add("Test Entry");
    t->SetValueText(0, "a, b = c");
    EXPECT_EQ(t->GetValueText(0), "a, b = c");
    EXPECT_EQ(t->GetDatatype(), 1);
    TestControl* odd = f.add("Test Slider");
    // A datatype with no text form gives a fixed message instead of a value.
    odd->SetDatatype(4);
    EXPECT_EQ(odd->GetValueText(0), "UnSupported Datatype");
}

TEST(Control, ProgramCountFollowsIgnoreProgramChange) {
    Fixture f;
    TestControl* slider = f.add("Test Slider");
    TestControl* meter = f.add("Test Meter");
    TestControl* flat = f.add("Test Flat");
    EXPECT_EQ(slider->GetPatchCount(), 128);
    EXPECT_TRUE(slider->IsPerProgram());
    EXPECT_EQ(meter->GetPatchCount(), 1);
    EXPECT_FALSE(meter->IsPerProgram());
    EXPECT_EQ(flat->GetPatchCount(), 0);
    // A control with no programs has no value to fall back on, so reading the current program
    // gives an empty text.
    EXPECT_EQ(flat->GetValueText(-1), "");

    f.patch.SetCurrentProgram(5);
    EXPECT_EQ(slider->GetCurrentPatch(), 5);
    EXPECT_EQ(meter->GetCurrentPatch(), 0);
    // Both -1 and -999 address the current program here. That is 5 for the slider, and 0 for the
    // meter, which has one value whatever program the patch is at.
    slider->SetValueText(-1, "2");
    meter->SetValueText(-999, "3");
    EXPECT_DOUBLE_EQ(slider->GetDoubleValue(5), 2.0);
    EXPECT_DOUBLE_EQ(slider->GetDoubleValue(0), 0.0);
    EXPECT_DOUBLE_EQ(meter->GetDoubleValue(0), 3.0);
    EXPECT_EQ(param(slider).GetValueText(), "2");

    // The count drops from 128 to 1 and the current program becomes 0. The text read is therefore
    // program 0's untouched "0", not the 2 written to program 5.
    slider->FindPlug("Ignore Program Change")->SetValueText("1");
    EXPECT_EQ(slider->GetPatchCount(), 1);
    EXPECT_EQ(slider->GetCurrentPatch(), 0);
    EXPECT_EQ(param(slider).GetValueText(), "0");
}

TEST(Control, ProgramChangeNotifiesOnlyPerProgramControls) {
    Fixture f;
    TestControl* slider = f.add("Test Slider");
    TestControl* meter = f.add("Test Meter");
    NoteLog& s = f.log;
    NoteLog& m = f.log2;
    param(slider).AddListener(&s);
    param(meter).AddListener(&m);
    f.patch.SetCurrentProgram(3);
    ASSERT_EQ(s.count(NC_VALUE), 1);
    // The second number tells the listener where a change came from: it is 1 after a program
    // change and 0 after a direct set. The engine gets no post for a program change.
    EXPECT_EQ(s.seen.back().second, 1);
    EXPECT_EQ(m.count(NC_VALUE), 0);
    EXPECT_EQ(slider->engine_posts, 0);
}

TEST(Control, SettingNotifiesOnlyTheCurrentProgramAndMarksModified) {
    Fixture f;
    TestControl* c = f.add("Test Slider");
    NoteLog& log = f.log;
    param(c).AddListener(&log);
    const int modified = f.doc.modified;

    // The patch is at program 0, so -1 writes there. One set gives one notification, one engine
    // post and one modified mark.
    c->SetDoubleValue(-1, 1.5);
    EXPECT_EQ(log.count(NC_VALUE), 1);
    EXPECT_EQ(log.seen.back().second, 0);
    EXPECT_EQ(c->engine_posts, 1);
    EXPECT_EQ(f.doc.modified, modified + 1);

    // The text is compared by the value it stands for; an equal value stops before the listeners
    // and the modified mark.
    c->SetValueText(0, "1.5");  // the same value again
    EXPECT_EQ(log.count(NC_VALUE), 1);
    EXPECT_EQ(f.doc.modified, modified + 1);

    // A stored value of another program is still a change to the document, so it marks it
    // modified, but neither the panel nor the engine is showing it and both stay quiet.
    c->SetValueText(7, "4");  // another program
    EXPECT_EQ(log.count(NC_VALUE), 1);
    EXPECT_EQ(c->engine_posts, 1);
    EXPECT_EQ(f.doc.modified, modified + 2);
    EXPECT_DOUBLE_EQ(c->GetDoubleValue(7), 4.0);
}

TEST(Control, ProgramsOutsideTheTableAreIgnored) {
    Fixture f;
    TestControl* d = f.add("Test Slider");
    TestControl* i = f.add("Test Choice");
    TestControl* t = f.add("Test Entry");
    d->SetDoubleValue(0, 1.25);
    i->SetIntValue(0, 9);
    t->SetValueText(0, "zero");
    const int modified = f.doc.modified;
    // 128 is the first index past the table, and INT32_MAX would overflow if the index were
    // incremented before the check. Writes there are dropped without a modified mark, and reads
    // fall back to program 0.
    for (int32_t p : {128, 200, 100000, INT32_MAX}) {
        d->SetValueText(p, "5");
        d->SetDoubleValue(p, 5);
        i->SetIntValue(p, 5);
        t->SetValueText(p, "x");
        d->StoreValueText(p, "5");
        EXPECT_EQ(d->GetValueText(p), "1.25");
        EXPECT_DOUBLE_EQ(d->GetDoubleValue(p), 1.25);
        EXPECT_EQ(i->control_get_int(p), 9);
        EXPECT_EQ(t->GetValueText(p), "zero");
    }
    EXPECT_EQ(f.doc.modified, modified);

    // A current program outside the table: writes ignored, reads program 0.
    f.patch.SetCurrentProgram(300);
    d->SetValueText(-1, "6");
    d->SetDoubleValue(-1, 6);
    EXPECT_EQ(d->GetValueText(-1), "1.25");
    EXPECT_DOUBLE_EQ(d->GetDoubleValue(-1), 1.25);
    f.patch.SetCurrentProgram(-2);
    d->SetValueText(-1, "6");
    EXPECT_EQ(d->GetValueText(-1), "1.25");
    EXPECT_EQ(f.doc.modified, modified);

    // Fill ranges are limited to the table.
    f.patch.SetCurrentProgram(0);
    // The arguments are source, first and last program. -5 to 1000 is cut to 0 to 127, so the last
    // program gets 1.25; a source of 128 or -1 lies outside the table and copies nothing.
    d->control_fill_patches(0, -5, 1000);
    EXPECT_DOUBLE_EQ(d->GetDoubleValue(127), 1.25);
    d->control_fill_patches(128, 0, 5);
    d->control_fill_patches(-1, 0, 5);
    EXPECT_DOUBLE_EQ(d->GetDoubleValue(5), 1.25);
}

TEST(Control, FillCopiesAndNotifiesWhenTheCurrentProgramIsInRange) {
    Fixture f;
    TestControl* c = f.add("Test Entry");
    NoteLog& log = f.log;
    param(c).AddListener(&log);
    c->SetValueText(0, "src");
    f.patch.SetCurrentProgram(10);
    // The program change itself notified the listener, so the log is emptied before the fills are
    // counted.
    log.seen.clear();
    // Both ends are included, and the current program, 10, lies outside 3 to 5. The next fill, 8
    // to 12, covers it and notifies once for the whole range, not once per program copied.
    c->control_fill_patches(0, 3, 5);
    EXPECT_EQ(log.count(NC_VALUE), 0);
    EXPECT_EQ(c->GetValueText(4), "src");
    EXPECT_EQ(c->GetValueText(6), "");
    c->control_fill_patches(0, 8, 12);
    EXPECT_EQ(log.count(NC_VALUE), 1);
    EXPECT_EQ(c->GetValueText(10), "src");
}

TEST(Control, PanelRectangleAndOtherViews) {
    Fixture f;
    TestControl* c = f.add("Test Slider");
    EXPECT_EQ(c->GetRect(VIEW_PANEL), (KvRect{0, 0, 10, 10}));
    NoteLog& log = f.log;
    static_cast<CDocOb*>(c)->AddListener(&log);
    // Setting the rectangle it already has is no change and sends nothing. A real change carries
    // the view as its second number.
    c->SetRect(VIEW_PANEL, {0, 0, 10, 10});
    EXPECT_EQ(log.count(NC_RECT), 0);
    c->SetRect(VIEW_PANEL, {1, 2, 30, 40});
    ASSERT_EQ(log.count(NC_RECT), 1);
    EXPECT_EQ(log.seen.back().second, VIEW_PANEL);
    EXPECT_EQ(c->GetRect(VIEW_PANEL), (KvRect{1, 2, 30, 40}));
    // The two views keep separate rectangles, so moving the module in the structure view leaves
    // its panel position alone.
    c->SetRect(VIEW_STRUCTURE, {5, 5, 50, 50});
    EXPECT_EQ(c->GetRect(VIEW_STRUCTURE), (KvRect{5, 5, 50, 50}));
    EXPECT_EQ(c->GetRect(VIEW_PANEL), (KvRect{1, 2, 30, 40}));
}

TEST(Control, MidiAssignmentsLiveInTheirPins) {
    Fixture f;
    TestControl* c = f.add("Test Slider");
    TestControl* meter = f.add("Test Meter");
    NoteLog& log = f.log;
    param(c).AddListener(&log);
    EXPECT_EQ(c->GetMidiController(), -1);
    c->SetMidiController(7);
    EXPECT_EQ(c->FindPlug("MIDI Controller ID")->GetValueText(), "7");
    EXPECT_EQ(c->GetMidiController(), 7);
    // The test asks for at least one notice and leaves the exact number open.
    EXPECT_GE(log.count(NC_MIDI_CONTROLLER), 1);
    c->SetNrpn(300);
    EXPECT_EQ(c->GetNrpn(), 300);
    EXPECT_GE(log.count(NC_NRPN), 1);
    EXPECT_EQ(meter->GetMidiController(), -1);
    meter->SetMidiController(3);
    EXPECT_EQ(meter->GetNrpn(), -1);
}

TEST(Control, HintIsTheLastExtraParameter) {
    Fixture f;
    TestControl* c = f.add("Test Slider");
    ASSERT_EQ(c->extra_parameters().size(), 2u);
    EXPECT_EQ(c->extra_parameters()[0]->GetName(), "Title");
    // The hint follows the inherited "Title", at index 1. The parameter, GetHint and the help text
    // share one stored text, so setting the first shows in the other two.
    generic_parameter* hint = c->extra_parameters()[1].get();
    EXPECT_EQ(hint->GetName(), "Hint");
    hint->SetValueText("tip");
    EXPECT_EQ(c->GetHint(), "tip");
    EXPECT_EQ(param(c).GetHelpText(), "tip");
}

TEST(Control, AppearanceChangeRebuildsThePanel) {
    Fixture f;
    TestControl* c = f.add("Test Slider");
    NoteLog& parent = f.log;
    // The log listens to the patch, not to the control, because the panel is rebuilt by whoever
    // holds the control.
    static_cast<CDocOb&>(f.patch).AddListener(&parent);
    c->FindPlug("Appearance")->SetValueText("1");
    EXPECT_GE(parent.count(NC_STRUCTURE), 1);
}

TEST(Control, FirstWireAdoptsTheInputsNameRangeAndValue) {
    Fixture f;
    TestControl* c = f.add("Test Slider", "Slider");
    CUG* gain = f.types.make("Test Gain");
    CUG* osc = f.types.make("Test Osc");
    f.patch.AddChild(gain);
    f.patch.AddChild(osc);
    CPlug2* out = c->FindPlug("Signal Out");
    // The control takes over what the input had: its name, its range of 0 to 10 and its value, 5,
    // which goes to the whole table from program 0 to 127. The new wire therefore does not change
    // the value the input works with.
    ASSERT_TRUE(out->ConnectPins(gain->FindPlug("Gain")));
    EXPECT_EQ(c->GetName(), "Gain");
    ASSERT_EQ(c->ranges.size(), 1u);
    EXPECT_EQ(c->ranges[0].value_max, 10);
    EXPECT_EQ(c->ranges[0].value_min, 0);
    ASSERT_EQ(c->file_types.size(), 1u);
    EXPECT_EQ(c->file_types[0], "");
    EXPECT_EQ(c->GetValueText(0), "5");
    EXPECT_EQ(c->GetValueText(127), "5");
    EXPECT_EQ(c->FindPlug("Ignore Program Change")->GetValueText(), "0");

    // A second wire changes nothing.
    ASSERT_TRUE(out->ConnectPins(osc->FindPlug("Pitch")));
    EXPECT_EQ(c->GetName(), "Gain");
    EXPECT_EQ(c->ranges.size(), 1u);
    EXPECT_EQ(c->FindPlug("Ignore Program Change")->GetValueText(), "0");

    // A first wire to an input with flag 0x2 keeps one value for all.
    TestControl* d = f.add("Test Choice", "Chooser");
    ASSERT_TRUE(d->FindPlug("Choice Out")->ConnectPins(osc->FindPlug("Waveform")));
    EXPECT_EQ(d->GetName(), "Waveform");
    EXPECT_EQ(d->FindPlug("Ignore Program Change")->GetValueText(), "1");
    EXPECT_EQ(d->GetPatchCount(), 1);
}

namespace {

// Writes the fields in the order the reader consumes them, each behind the version that introduced
// it. Version 60, for example, has the object header, both rectangles and the values, but neither
// the parameter id (above 83) nor the hint (above 60). At 18 or below the values callback is not
// called, so it may be null there.
ArchiveBuilder control_bytes(int32_t v, const std::string& type, const std::function<void(ArchiveBuilder&)>& values) {
    ArchiveBuilder b;
    b.set_file_version(v);
    if (v > 36) b.doc_ob(DocObFields(type, 600));
    b.count(0).text("Stored").i16(0);
    if (v >= 37) b.rect(1, 1, 20, 20);
    if (v > 18) {
        if (v > 83) b.i32(77);
        values(b);
    }
    b.rect(3, 4, 50, 60);
    if (v > 60) b.text("the hint");
    return b;
}

void load(CControl* c, int32_t v, const ArchiveBuilder& b) {
    // The scope covers AfterLoad as well as Serialize, so both steps see the file's version. The
    // source reads straight from the builder's bytes, which have to stay alive until the load is
    // done.
    LoadVersionScope scope(v);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    c->Serialize(ar);
    c->AfterLoad();
}

}  // namespace

TEST(Control, LoadsValuesByVersion) {
    Fixture f;
    {
        TestControl* c = f.add("Test Slider");
        // Version 18 stores no values, id or hint, so these keep their defaults, while the panel
        // rectangle is still read.
        load(c, 18, control_bytes(18, "Test Slider", nullptr));
        EXPECT_EQ(c->GetRect(VIEW_PANEL), (KvRect{3, 4, 50, 60}));
        EXPECT_DOUBLE_EQ(c->GetDoubleValue(0), 0.0);
        EXPECT_EQ(c->GetParameterId(), 0);
        EXPECT_EQ(c->GetHint(), "");
    }
    {
        TestControl* c = f.add("Test Slider");
        // A count of 1 means one value for all programs, so it is spread over the table.
        load(c, 94994, control_bytes(94994, "Test Slider", [](ArchiveBuilder& b) { b.i32(1).f64(2.5); }));
        EXPECT_EQ(c->GetParameterId(), 77);
        EXPECT_EQ(c->GetHint(), "the hint");
        for (int p : {0, 1, 64, 127}) EXPECT_DOUBLE_EQ(c->GetDoubleValue(p), 2.5) << p;
    }
    {
        TestControl* c = f.add("Test Choice");
        // A count above 1 is not spread: programs 0 to 2 take 4, 5 and 6, and program 3 stays 0.
        load(c, 60, control_bytes(60, "Test Choice", [](ArchiveBuilder& b) { b.i32(3).i32(4).i32(5).i32(6); }));
        EXPECT_EQ(c->control_get_int(0), 4);
        EXPECT_EQ(c->control_get_int(2), 6);
        EXPECT_EQ(c->control_get_int(3), 0);
        EXPECT_EQ(c->GetParameterId(), 0);
        EXPECT_EQ(c->GetRect(VIEW_PANEL), (KvRect{3, 4, 50, 60}));
    }
    {
        // More values than the table holds: the extra ones are dropped and
        // the fields after them still read.
        TestControl* c = f.add("Test Choice");
        // The values run from 1 to 130, so program 127 holds 128. The surplus two still have to be
        // read from the stream, or the rectangle and the hint after them would come from the wrong
        // position.
        load(c, 94994, control_bytes(94994, "Test Choice", [](ArchiveBuilder& b) {
                 b.i32(130);
                 for (int i = 0; i < 130; ++i) b.i32(i + 1);
             }));
        EXPECT_EQ(c->control_get_int(127), 128);
        EXPECT_EQ(c->GetHint(), "the hint");
    }
    {
        TestControl* c = f.add("Test Entry");
        load(c, 94994, control_bytes(94994, "Test Entry", [](ArchiveBuilder& b) { b.i32(1).strings({"only"}); }));
        EXPECT_EQ(c->GetValueText(0), "only");
        EXPECT_EQ(c->GetValueText(127), "only");
    }
}

TEST(Control, DamagedValueCountsEndTheReadWithAnArchiveError) {
    Fixture f;
    TestControl* c = f.add("Test Slider");
    // The count promises over two billion values and one follows. The read has to end in an
    // archive error, with the table still at its default, rather than trying to make room for them
    // all.
    const ArchiveBuilder b = control_bytes(94994, "Test Slider", [](ArchiveBuilder& a) { a.i32(0x7FFFFFFF).f64(1); });
    LoadVersionScope scope(94994);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    EXPECT_THROW(c->Serialize(ar), CArchiveException);
    EXPECT_DOUBLE_EQ(c->GetDoubleValue(0), 0.0);
}

TEST(Control, StoredControlClassesDeriveFromTheModuleDocument) {
    const SerialClass* cls = SerialClassTable::instance().find("CControl");
    ASSERT_EQ(cls, CControl::StaticClass());
    // The class is registered so that others can derive from it, but it has no create function: a
    // plain CControl is not an object the table can make.
    EXPECT_EQ(cls->create, nullptr);
    EXPECT_TRUE(cls->IsDerivedFrom(CUG::StaticClass()));
}

}  // namespace control_test
