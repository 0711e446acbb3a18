/*
 * Tests pins as parts of modules: read from an archive, asked about their definition, and wired to
 * other pins. PatchWriter describes modules and ArchiveBuilder turns them into bytes, which Read
 * hands to the archive reader. Other tests make modules from TestTypes and add pins by hand, in
 * which case the steps a load would perform, such as AfterLoad or CreateFeatureVariable, are
 * called explicitly. Values travel both ways: a pin's text is pushed into the feature of its
 * owner, and a bound variable can change the text of its pin.
 */
#include "document/plug.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/feature_relay.h"
#include "document/line.h"
#include "document/load_version.h"
#include "document/pin_types.h"
#include "document/plug_controled.h"
#include "document/plug_feature.h"
#include "document/plug_io.h"
#include "test_modules.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/patch_writer.h"

namespace plug_test {

using namespace doc_test;

namespace {

// Written behind the objects and read back after them: one field too many or too few shifts the
// position and the value no longer matches.
constexpr int32_t kMarker = 0x600DF00D;

struct Read {
    explicit Read(const ArchiveBuilder& b) : src(b.bytes().data(), b.size()), ar(src) {}
    // Declared before ar, which is built on it; members are constructed in order of declaration
    // and destroyed in reverse.
    MemorySource src;
    CArchive ar;
};

}  // namespace

// One module with a pin of every class, written by the test writer at each
// file version and read back: every field each version stores, no more.
TEST(Pins, EveryClassReadAcrossFileVersions) {
    TestTypes types;
    MessageRecorder messages;
    // Neighbouring numbers stand on both sides of a change: wires are stored from 36, module types
    // again and the structure rectangle from 37, and the datatype of a spare pin from 94962.
    // Version 7 comes before the stretch without module types.
    const int32_t versions[] = {7, 35, 36, 37, 78, 79, 94961, 94962, 94994};
    for (const int32_t v : versions) {
        PatchWriter w(types.registry);
        auto& panel = w.module("Test Panel");
        panel.pin("Level").value = "0.25";
        panel.pin("Label").value = "text";
        panel.pin("Label").name = "My Label";
        auto& io = panel.pin("Spare");
        io.name = "Audio L";
        io.direction = DR_IN;
        io.datatype = DT_MIDI;
        panel.add_controled_pin(3, "Knob", DR_OUT, DT_FSAMPLE, "").value = "2";
        panel.add_feature_pin(PatchWriter::PinClass::feature, 1, "F1", DR_IN, DT_TEXT, "txt").value = "a";
        panel.add_feature_pin(PatchWriter::PinClass::feature2, 0, "F2", DR_OUT, DT_FLOAT).value = "0.5";
        panel.add_feature_pin(PatchWriter::PinClass::feature3, 2, "F3", DR_IN, DT_FLOAT, "", true).value = "7";
        panel.title = "Panel A";
        panel.disabled = true;
        panel.rect = {1, 2, 30, 40};
        // A second module whose pin is wired to the panel's level: the wire
        // list exists only from version 36.
        auto& gain = w.module("Test Gain");
        // The wire matters through what it adds to the archive at both pins, so the reference
        // itself is not used further.
        PatchWriter::Wire& wire = w.connect(gain.pin("Out"), panel.pin("Level"));
        (void)wire;

        ArchiveBuilder b;
        b.set_file_version(v);
        // The order of writing is the order of reading below: panel, gain, marker.
        w.write(b, panel);
        w.write(b, gain);
        b.i32(kMarker);

        // The reader decides by the load version which fields to expect, so it has to equal the
        // version the builder wrote with, and be set before the first object is read.
        LoadVersionScope scope(v);
        Read r(b);
        std::unique_ptr<CUG> m(r.ar.ReadObjectOf<CUG>());
        std::unique_ptr<CUG> g(r.ar.ReadObjectOf<CUG>());
        ASSERT_TRUE(m && g) << v;
        EXPECT_EQ(r.ar.ReadInt(), kMarker) << v << ": every field read, no more";
        // The type brings Level, Label, Spare and Control as pins 0 to 3, and the four added pins
        // follow in the order they were added. The indexes below rely on this, so a wrong count
        // ends the test.
        ASSERT_EQ(m->PlugCount(), 8) << v;

        // Versions 8 to 36 store no type for a module.
        const bool typed = v <= 7 || v > 36;
        // A module without a type still loads its name, its disabled flag and its pins; it is
        // merely inert.
        EXPECT_EQ(m->IsInert(), !typed) << v;
        if (typed) {
            EXPECT_EQ(m->GetType(), types["Test Panel"]) << v;
        }
        EXPECT_EQ(m->GetName(), "Panel A") << v;
        EXPECT_TRUE(m->disabled_flag()) << v;
        EXPECT_EQ(m->GetRect(VIEW_STRUCTURE), v >= 37 ? (KvRect{1, 2, 30, 40}) : (KvRect{0, 0, 20, 20})) << v;

        CPlug2* level = m->PlugAt(0);
        // typeid asks for the exact class. A dynamic_cast would also accept the classes derived
        // from CPlug2.
        EXPECT_EQ(typeid(*level), typeid(CPlug2)) << v;
        EXPECT_EQ(level->owner(), m.get());
        EXPECT_EQ(level->pin_index(), 0);
        EXPECT_EQ(level->GetValueText(), "0.25");
        EXPECT_EQ(level->wires().size(), v > 35 ? 1u : 0u) << v;

        auto* label = dynamic_cast<CPlugNameable*>(m->PlugAt(1));
        ASSERT_TRUE(label && typeid(*label) == typeid(CPlugNameable)) << v;
        EXPECT_EQ(label->GetName(), "My Label");
        EXPECT_EQ(label->GetValueText(), "text");

        auto* spare = dynamic_cast<CPlugIO2*>(m->PlugAt(2));
        ASSERT_TRUE(spare) << v;
        EXPECT_EQ(spare->GetName(), "Audio L");
        EXPECT_EQ(spare->GetDirection(), DR_IN);
        // Older files do not say what a spare pin carries, and with no partner to take a type from
        // it answers -1.
        EXPECT_EQ(spare->GetDatatype(), v >= 94962 ? DT_MIDI : -1) << v;
        EXPECT_EQ(spare->GetPartner(), nullptr);

        EXPECT_EQ(typeid(*m->PlugAt(3)), typeid(CPlug2)) << "Control";
        auto* knob = dynamic_cast<CPlugControled*>(m->PlugAt(4));
        ASSERT_TRUE(knob) << v;
        EXPECT_EQ(knob->GetName(), "Knob");
        EXPECT_EQ(knob->GetDirection(), DR_OUT);
        EXPECT_EQ(knob->GetDatatype(), DT_FSAMPLE);
        EXPECT_TRUE(dynamic_cast<variable_float_normalised_plug*>(knob->bound_feature())) << "an output's float";
        // An inert module has no definition to take flags from, so this is checked for typed ones
        // alone.
        if (typed) {
            EXPECT_EQ(knob->GetFlags(), uint32_t(0x1 | 0x40 | 0x20)) << v << ": the input mark of the definition, plus 0x20";
        }

        auto* f1 = dynamic_cast<CPlugFeature*>(m->PlugAt(5));
        ASSERT_TRUE(f1 && typeid(*f1) == typeid(CPlugFeature)) << v;
        EXPECT_EQ(f1->feature_number(), 1);
        EXPECT_EQ(f1->GetName(), "F1");
        EXPECT_EQ(f1->GetDatatype(), DT_TEXT);
        // 0x10 marks a file name and comes with the extension list "txt"; F3, a float without a
        // list, has 0x400 alone.
        EXPECT_EQ(f1->GetFlags(), uint32_t(0x400 | 0x10)) << "document-only, a file name with its list";
        EXPECT_EQ(f1->GetFileExtension(), "txt");
        EXPECT_EQ(f1->GetValueText(), "a");

        auto* f2 = dynamic_cast<CPlugFeature2*>(m->PlugAt(6));
        ASSERT_TRUE(f2 && typeid(*f2) == typeid(CPlugFeature2)) << v;
        EXPECT_EQ(f2->GetDirection(), DR_OUT);

        auto* f3 = dynamic_cast<CPlugFeature3*>(m->PlugAt(7));
        ASSERT_TRUE(f3) << v;
        EXPECT_TRUE(f3->relay());
        // The last argument given for F3 asked for a relay, and the datatype decides what it
        // relays.
        EXPECT_TRUE(dynamic_cast<control_relay<float>*>(f3->own_variable())) << "a relay of a float";
        EXPECT_EQ(f3->GetFlags(), 0x400u);

        if (v > 35) {
            // Pin 3 of the gain module is Out, the end the wire starts from.
            ASSERT_EQ(g->PlugAt(3)->wires().size(), 1u);
            CLine2* line = g->PlugAt(3)->wires()[0];
            EXPECT_EQ(line->from(), g->PlugAt(3));
            EXPECT_EQ(line->to(), level);
            EXPECT_EQ(line->GetType(), v > 36 ? types["Line"] : types["Line"]);
            EXPECT_EQ(r.ar.UnclaimedCount(), 1u) << "no container took the wire";
        }
        // The archive still holds the wire, since a container would have to claim it. It is
        // deleted while both modules are alive, so that it can take itself off the list of each
        // pin.
        r.ar.DeleteUnclaimed();
        EXPECT_TRUE(level->wires().empty()) << "an unclaimed wire leaves its pins";
        EXPECT_TRUE(g->PlugAt(3)->wires().empty());
    }
}

// What a pin's definition gives it, and the parameter answers that follow.
TEST(Pins, DefinitionAnswersAndParameterPart) {
    TestTypes types;
    std::unique_ptr<CUG> gain(types.make("Test Gain"));
    std::unique_ptr<CUG> text(types.make("Test Text"));
    CPlug2* signal = gain->FindPlug("Signal");
    CPlug2* mode = gain->FindPlug("Mode");
    CPlug2* out = gain->FindPlug("Out");
    CPlug2* file = text->FindPlug("File");
    CPlug2* text_out = text->FindPlug("Text Out");

    EXPECT_EQ(signal->GetDirection(), DR_IN);
    EXPECT_EQ(signal->GetDatatype(), DT_FSAMPLE);
    EXPECT_EQ(signal->GetFlags(), 0x1u) << "the input mark of an audio input";
    EXPECT_EQ(signal->GetUnitText(), "Volts");
    EXPECT_EQ(mode->GetUnitText(), "");
    EXPECT_EQ(signal->GetHelpText(), "help of Signal");
    EXPECT_EQ(gain->FindPlug("Gain")->GetRange().value_max, 10.0);
    EXPECT_EQ(mode->GetListText(), "Soft,Hard");
    // Two items are numbered 0 and 1, so the maximum is 1 and not the count.
    EXPECT_EQ(mode->GetListMaximum(), 1);
    EXPECT_EQ(mode->get_maximum(), 1);
    EXPECT_FALSE(signal->IsPerProgram());
    EXPECT_TRUE(signal->IsValueEditable());
    EXPECT_FALSE(out->IsValueEditable()) << "an output not valued by the document";
    EXPECT_TRUE(text_out->IsValueEditable());
    // Hiding an input takes away both its place on the box and its editing; the flag is put back
    // afterwards.
    signal->set_hidden(true);
    EXPECT_FALSE(signal->IsValueEditable());
    EXPECT_FALSE(signal->IsShown());
    signal->set_hidden(false);
    EXPECT_FALSE(mode->IsShown()) << "settings are never on the box";
    EXPECT_FALSE(text->FindPlug("Hidden In")->IsShown()) << "hidden until wired";
    EXPECT_TRUE(file->IsFileName());
    EXPECT_EQ(file->GetFileExtension(), "wav");
    EXPECT_EQ(text->FindPlug("Name")->GetFileExtension(), "");
    // Each colour component has a byte of its own: audio has 150 in the third byte, an enum 200 in
    // the second, and a bool is zero throughout.
    EXPECT_EQ(CPlug2::GetTypeColour(DT_FSAMPLE, false), 150u << 16);
    EXPECT_EQ(CPlug2::GetTypeColour(DT_ENUM, true), 200u << 8);
    EXPECT_EQ(CPlug2::GetTypeColour(DT_BOOL, false), 0u);

    // The same text twice: stored once, one notification, modified once.
    FakeDocument doc;
    TestContainerDoc box(types["Test Container"]);
    box.document = &doc;
    CUG* g = static_cast<CUG*>(box.AddChild(types.make("Test Gain")));
    NoteLog log;
    CPlug2* gain_pin = g->FindPlug("Gain");
    gain_pin->AddListener(&log);
    gain_pin->SetValueText("7");
    gain_pin->SetValueText("7");
    EXPECT_EQ(log.count(NC_VALUE), 1);
    EXPECT_EQ(doc.modified, 1);
    EXPECT_EQ(gain_pin->GetValueText(), "7");
    // The log is destroyed before the container and its pins, so it is taken off while both exist.
    gain_pin->RemoveListener(&log);
}

// A pin of the Control Plugs kind follows its feature variable; a feature
// pin pushes its value into its owner's feature and a second-kind output
// binds the owner's control to the feature at the other end.
TEST(Pins, FeaturePinsPushAndBind) {
    TestTypes types;
    TestContainerDoc box(types["Test Container"]);
    auto* a = static_cast<TestPanelDoc*>(box.AddChild(types.make("Test Panel")));
    auto* b = static_cast<TestPanelDoc*>(box.AddChild(types.make("Test Panel")));
    // The second argument is the feature number in the owning panel: 0 is level, 1 is label and 2
    // is count.
    auto* count = new CPlugFeature2(a, 2, "3", "Count", DR_IN, DT_ENUM, "");
    a->AddPlug(count);
    // This pushes the text given to the constructor into the feature. Later changes need no such
    // call, as SetValueText pushes by itself.
    count->AfterLoad();
    EXPECT_EQ(a->count.Get(), 3) << "a 16-bit variable takes the text as an integer";
    count->SetValueText("12");
    EXPECT_EQ(a->count.Get(), 12);
    auto* label = new CPlugFeature2(a, 1, "", "Label", DR_IN, DT_TEXT, "");
    a->AddPlug(label);
    label->SetValueText("hello");
    EXPECT_EQ(a->label.Get(), "hello");

    // b's level output drives a's level feature directly.
    auto* out = new CPlugFeature2(b, 0, "", "Level Out", DR_OUT, DT_FLOAT, "");
    auto* in = new CPlugFeature2(a, 0, "", "Level In", DR_IN, DT_FLOAT, "");
    b->AddPlug(out);
    a->AddPlug(in);
    // Connecting is what binds: the feature number of the output picks the control in b, that of
    // the input the feature in a.
    ASSERT_TRUE(out->ConnectPins(in));
    EXPECT_EQ(b->level_control.feature(), &a->level);
    b->level_control.feature_set_float(0.75f);
    EXPECT_FLOAT_EQ(a->level.Get(), 0.75f);
    // Removing the wire unbinds.
    delete out->wires()[0];
    EXPECT_EQ(b->level_control.feature(), nullptr);

    auto* own = new CPlugFeature3(a, 5, "", "Own", DR_IN, DT_TEXT, false, "");
    a->AddPlug(own);
    // A pin made by hand has to be told to create its variable. Without the relay option a text
    // pin gets a plain variable2.
    own->CreateFeatureVariable();
    EXPECT_TRUE(dynamic_cast<variable2*>(own->own_variable()));
}

// Follows a controlled pin after loading, when its text comes from the bound variable and no
// longer straight from the file.
TEST(Pins, ControledPinValueThroughItsVariable) {
    TestTypes types;
    PatchWriter w(types.registry);
    auto& panel = w.module("Test Panel");
    panel.add_controled_pin(3, "Out V", DR_OUT, DT_FSAMPLE).value = "4";
    panel.add_controled_pin(3, "Name", DR_IN, DT_TEXT, "wav").value = "a.wav";
    ArchiveBuilder b;
    w.write(b, panel);
    Read r(b);
    std::unique_ptr<CUG> m(r.ar.ReadObjectOf<CUG>());
    // Called after the read and before the values are checked, as a load would do once its objects
    // are there.
    m->AfterLoad();
    // The type's own pins take 0 to 3, so the two added ones are 4 and 5.
    auto* v = dynamic_cast<CPlugControled*>(m->PlugAt(4));
    auto* t = dynamic_cast<CPlugControled*>(m->PlugAt(5));
    ASSERT_TRUE(v && t);
    EXPECT_EQ(v->GetValueText(), "4.000") << "the variable's float, three decimals";
    // The panel moves the variable: the pin takes 10 x (value x 0.1).
    static_cast<variable<float>*>(v->bound_feature())->Set(6.0f);
    EXPECT_EQ(v->stored_value_text(), "6.000000");
    EXPECT_TRUE(dynamic_cast<control_relay<std::string>*>(t->bound_feature())) << "an input's text relay";
    EXPECT_EQ(t->GetValueText(), "a.wav");
    EXPECT_TRUE(t->IsFileName());
    EXPECT_EQ(t->GetFileExtension(), "wav");
    // The file name flag follows from the list "wav", although the pin was given no flag itself.
    EXPECT_EQ(t->GetFlags() & 0x10u, 0x10u);
}

}  // namespace plug_test
