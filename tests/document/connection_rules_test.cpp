/*
 * Builds one small patch of test modules and tries to wire pairs of its pins, checking which pairs
 * are accepted and which message a refusal gives. Each test makes its own type registry first and
 * then the patch, whose container points into that registry. Wires are made by calling ConnectPins
 * on one pin with the other as argument, and refusals are read back from a message recorder. The
 * last test checks the comparison of choice lists on its own, without a patch.
 */
#include "document/connection_rules.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/line.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/plug_io.h"
#include "test_modules.h"

namespace connection_rules_test {

using namespace doc_test;

namespace {

// A container with one module of each kind the rules need.
struct Patch {
    // The document and the registry are set before the first module is added, so each module joins
    // a box that already has both.
    explicit Patch(TestTypes& types) : box(types["Test Container"]) {
        box.document = &doc;
        box.registry = &types.registry;
        gain = add(types, "Test Gain");
        gain2 = add(types, "Test Gain");
        osc = add(types, "Test Osc");
        text = add(types, "Test Text");
        text2 = add(types, "Test Text");
        list = add(types, "Test List");
        chooser = add(types, "Test Chooser");
        chooser2 = add(types, "Test Chooser");
        io = add(types, "Test IO Mod");
    }
    // The cast is unchecked, so the name must be that of a type whose object is a CUG.
    CUG* add(TestTypes& types, const char* name) { return static_cast<CUG*>(box.AddChild(types.make(name))); }
    CPlug2* pin(CUG* m, const char* name) { return m->FindPlug(name); }

    // Declared before the box, so it is destroyed after it and the box's document pointer stays
    // valid throughout the box's destruction.
    FakeDocument doc;
    TestContainerDoc box;
    CUG *gain, *gain2, *osc, *text, *text2, *list, *chooser, *chooser2, *io;
};

}  // namespace

// Each case refuses with the message of the first rule it breaks; a pair
// that breaks several rules shows which rule comes first.
TEST(ConnectionRules, MessagesInRuleOrder) {
    TestTypes types;
    MessageRecorder messages;
    Patch p(types);
    // Wires that some rules need in place first.
    ASSERT_TRUE(p.pin(p.text2, "Text Out")->ConnectPins(p.pin(p.text, "Name")));
    // This wire ties the list output to the choices of "Pick". The two "Pick 3" cases are refused
    // because of it, and the "Pick" of the second chooser is accepted with it in place.
    ASSERT_TRUE(p.pin(p.list, "Choice Out")->ConnectPins(p.pin(p.chooser, "Pick")));
    // The "already connected" cases repeat this pair from both ends, and the second audio wire
    // joins it at the same input.
    ASSERT_TRUE(p.pin(p.osc, "Out")->ConnectPins(p.pin(p.gain, "Signal")));
    ASSERT_TRUE(messages.texts.empty());

    // The rows run in order on one patch, so a wire made by an accepted row is still there for the
    // later ones. ConnectPins is called on a with b as argument, and the side matters: the same
    // list pair gives one message from the input and another from the output.
    struct Case {
        const char* what;
        CPlug2* a;
        CPlug2* b;
        // An empty string means refused silently, as for a pin joined to itself.
        const char* message;  // null: accepted
    } cases[] = {
        {"the same pin twice", p.pin(p.gain, "Out"), p.pin(p.gain, "Out"), ""},
        {"output to output", p.pin(p.gain, "Out"), p.pin(p.osc, "Out"),
         "Can't connect same direction plugs (plugs on the left = Inputs, right = Outputs"},
        {"input to input of another datatype: direction first", p.pin(p.gain, "Signal"), p.pin(p.text, "Name"),
         "Can't connect same direction plugs (plugs on the left = Inputs, right = Outputs"},
        {"audio to text", p.pin(p.gain, "Out"), p.pin(p.text, "Name"),
         "Can't connect different plug types (eg you can't connect a voltage p_to a filename)"},
        {"two document-only pins of different datatypes: datatype first", p.pin(p.text, "Doc Out"),
         p.pin(p.text, "Doc Only"),
         "Can't connect different plug types (eg you can't connect a voltage p_to a filename)"},
        {"document-only to ordinary", p.pin(p.text2, "Doc Text Out"), p.pin(p.text, "File"),
         "Can't connect different plug types"},
        {"a second wire into a text input", p.pin(p.text, "Text Out"), p.pin(p.text, "Name"),
         "This type of plug accepts only one input"},
        {"the same pair again, into a text input: one input first", p.pin(p.text2, "Text Out"),
         p.pin(p.text, "Name"), "This type of plug accepts only one input"},
        {"a wired list output to an input of another list", p.pin(p.chooser, "Pick 3"), p.pin(p.list, "Choice Out"),
         "The choices in this listbox are not compatible with that plug"},
        {"the same from the output's side", p.pin(p.list, "Choice Out"), p.pin(p.chooser, "Pick 3"),
         "This is the wrong type of listbox"},
        {"the same pair again into an audio input", p.pin(p.osc, "Out"), p.pin(p.gain, "Signal"),
         "These two plugs are already connected"},
        {"the same pair again, from the input's side", p.pin(p.gain, "Signal"), p.pin(p.osc, "Out"),
         "These two plugs are already connected"},
        {"a second audio wire into one input", p.pin(p.gain2, "Out"), p.pin(p.gain, "Signal"), nullptr},
        {"a second MIDI wire into one input", p.pin(p.text2, "MIDI Out"), p.pin(p.text, "MIDI In"), nullptr},
        {"a wired list into a list input that is wired already: one input", p.pin(p.list, "Choice Out"),
         p.pin(p.chooser, "Pick"), "This type of plug accepts only one input"},
        {"a wired list output to a second input of the same list", p.pin(p.list, "Choice Out"),
         p.pin(p.chooser2, "Pick"), nullptr},
        {"document-only pins of one datatype", p.pin(p.text2, "Doc Text Out"), p.pin(p.text, "Doc Only"), nullptr},
        {"an IO pin takes any datatype", p.pin(p.text, "Text Out"), p.pin(p.io, "Spare"), nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so the count of one below covers this row's message alone.
        messages.texts.clear();
        CLine2* wire = c.a->ConnectPins(c.b);
        // Null has to be handled first, because the test for an empty string reads through the
        // pointer.
        if (!c.message) {
            EXPECT_TRUE(wire) << c.what;
            EXPECT_TRUE(messages.texts.empty()) << c.what;
            continue;
        }
        EXPECT_FALSE(wire) << c.what;
        if (*c.message == '\0') {
            EXPECT_TRUE(messages.texts.empty()) << c.what << ": refused without a message";
        } else {
            // An ASSERT, since the next line reads element 0; a failure here ends the test and
            // skips the remaining rows.
            ASSERT_EQ(messages.texts.size(), 1u) << c.what;
            EXPECT_EQ(messages.texts[0], c.message) << c.what;
        }
    }
}

// A new wire is made with the sound stopped and restarted around it; the
// document is marked modified and the container gets the wire.
TEST(ConnectionRules, WireMadeWithTheSoundStopped) {
    TestTypes types;
    Patch p(types);
    p.doc.app.running = true;
    NoteLog log;
    // Added once the modules are in place, so the single NC_CHILD_ADDED counted below is the
    // wire's.
    p.box.AddListener(&log);
    CLine2* w = p.pin(p.osc, "Out")->ConnectPins(p.pin(p.gain, "Signal"));
    ASSERT_TRUE(w);
    EXPECT_EQ(p.doc.app.log, (std::vector<std::string>{"stop", "restart"}));
    EXPECT_GE(p.doc.modified, 1);
    EXPECT_EQ(w->GetParent(), &p.box);
    EXPECT_EQ(p.box.children.back(), w) << "wires go to the end of the children";
    EXPECT_EQ(log.count(NC_CHILD_ADDED), 1);
    // The recorder is destroyed before the patch, so it is taken off the box while both still
    // exist.
    p.box.RemoveListener(&log);
}

TEST(ConnectionRules, ListsCompatible) {
    EXPECT_TRUE(lists_compatible("A,B", "A,B"));
    // Entries without a value are numbered from 0, so A and B stand for 0 and 1 in both lists.
    EXPECT_TRUE(lists_compatible("A=0,B=1", "A,B"));
    EXPECT_FALSE(lists_compatible("A,B", "A,B,C"));
    EXPECT_FALSE(lists_compatible("A,B", "A,C"));
    // The range expands to the three entries 0, 1 and 2, the same as the list written out.
    EXPECT_TRUE(lists_compatible("range 0,2", "0,1,2"));
}

}  // namespace connection_rules_test
