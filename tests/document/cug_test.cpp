#include "document/cug.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "document/line.h"
#include "document/load_report.h"
#include "document/load_version.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/plug_io.h"
#include "test_modules.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/patch_writer.h"

namespace cug_test {

using namespace doc_test;

namespace {

std::vector<std::string> pin_names(CUG& m) {
    std::vector<std::string> names;
    for (CPlug2* p : m.pins()) names.push_back(p->GetName());
    return names;
}

std::vector<std::string> parameter_names(CUG& m) {
    std::vector<std::string> names;
    std::unique_ptr<ParameterIterator> it(m.IterateParameters());
    for (it->First(); !it->IsDone(); it->Next()) names.push_back(it->Current()->GetName());
    return names;
}

}  // namespace

TEST(ModuleDocument, CreatedByNameHasItsPinsInDefinitionOrder) {
    TestTypes types;
    std::unique_ptr<CUG> m(types.make("Test Text"));
    ASSERT_TRUE(m);
    EXPECT_EQ(pin_names(*m), (std::vector<std::string>{"Name", "File", "Text Out", "Doc Only", "Hidden In",
                                                      "MIDI In", "Doc Out", "Doc Text Out", "MIDI Out"}));
    for (int i = 0; i < m->PlugCount(); ++i) {
        EXPECT_EQ(m->PlugAt(i)->pin_index(), i);
        EXPECT_EQ(typeid(*m->PlugAt(i)), typeid(CPlug2));
    }
    EXPECT_EQ(m->GetName(), "Test Text") << "the type's display name";
    ASSERT_EQ(m->extra_parameters().size(), 1u);
    EXPECT_EQ(m->extra_parameters()[0]->GetName(), "Title");
    m->extra_parameters()[0]->SetValueText("Renamed");
    EXPECT_EQ(m->GetName(), "Renamed");
    EXPECT_EQ(m->extra_parameters()[0]->GetValueText(), "Renamed");

    // Nameable, IO and plain pins by the definition.
    std::unique_ptr<CUG> panel(types.make("Test Panel"));
    EXPECT_EQ(typeid(*panel->PlugAt(0)), typeid(CPlug2));
    EXPECT_EQ(typeid(*panel->PlugAt(1)), typeid(CPlugNameable));
    // The unpaired IO spare stays last.
    EXPECT_EQ(panel->PlugAt(2)->GetName(), "Control");
    EXPECT_EQ(typeid(*panel->PlugAt(3)), typeid(CPlugIO2));
    EXPECT_EQ(panel->PlugAt(3)->GetDirection(), DR_CONTAINER_IO);
    EXPECT_EQ(panel->PlugAt(3)->GetDatatype(), DT_FSAMPLE);
    EXPECT_EQ(panel->PlugAt(0)->GetValueText(), "0.5") << "the definition's default";

    // The parameters: inputs and settings, then the extra parameters.
    std::unique_ptr<CUG> gain(types.make("Test Gain"));
    EXPECT_EQ(parameter_names(*gain), (std::vector<std::string>{"Signal", "Gain", "Mode", "Title"}));
    EXPECT_EQ(gain->FindParameter("Mode", false), gain->FindPlug("Mode"));
    EXPECT_EQ(gain->FindPlugByType(DR_IN, DT_FSAMPLE, 1), gain->FindPlug("Gain"));
    EXPECT_EQ(gain->FindPlugByType(DR_IN, DT_FSAMPLE, 2), nullptr);
    EXPECT_EQ(gain->PlugAt(9), nullptr);
    EXPECT_EQ(types.make("No Such Type"), nullptr);
}

TEST(ModuleDocument, PinOrderRule) {
    TestTypes types;
    std::unique_ptr<CUG> m(types.make("Test Gain"));
    // Take the pin of index 1 out and put it back: it goes between 0 and 2.
    CPlug2* gain = m->FindPlug("Gain");
    auto* again = new CPlug2(nullptr, 1, "3");
    m->RemovePlug(gain);
    m->AddPlug(again);
    EXPECT_EQ(m->PlugAt(1), again);
    m->AddPlug(again);
    EXPECT_EQ(m->PlugCount(), 4) << "a pin is inserted once";
    // Behind an unpaired IO pin at the end, any pin but a setting goes
    // before it.
    std::unique_ptr<CUG> io(types.make("Test Container"));
    ASSERT_EQ(io->PlugAt(0)->GetDirection(), DR_CONTAINER_IO);
    io->RemovePlug(io->PlugAt(1));  // Polyphony
    auto* extra = new CPlug2(nullptr, 0, "");
    io->AddPlug(extra);
    EXPECT_EQ(io->PlugAt(0), extra);
    EXPECT_EQ(io->PlugAt(1)->GetDirection(), DR_CONTAINER_IO);
}

// A spare that gets its first wire leaves one more spare, named after the
// far pin; removing the wire removes the pin that lost it. The switch's
// "{AUTO}" choice lists the wired spares and is re-announced upstream.
TEST(ModuleDocument, SparePinsDuplicateAndVanish) {
    TestTypes types;
    TestContainerDoc box(types["Test Container"]);
    auto* sw = static_cast<CUG*>(box.AddChild(types.make("Test Switch")));
    auto* a = static_cast<CUG*>(box.AddChild(types.make("Test Osc")));
    auto* b = static_cast<CUG*>(box.AddChild(types.make("Test Gain")));
    auto* list = static_cast<TestListDoc*>(box.AddChild(types.make("Test List")));
    CPlug2* choice = sw->FindPlug("Choice");
    ASSERT_TRUE(list->FindPlug("Choice Out")->ConnectPins(choice));
    list->requests.clear();
    EXPECT_EQ(choice->GetListText(), "<none>");

    CPlug2* spare = sw->PlugAt(1);
    CLine2* w1 = a->FindPlug("Out")->ConnectPins(spare);
    ASSERT_TRUE(w1);
    EXPECT_EQ(sw->PlugCount(), 4) << "a fresh spare";
    EXPECT_EQ(spare->GetName(), "Out") << "named after the far pin";
    EXPECT_TRUE(spare->IsNameEditable());
    EXPECT_FALSE(sw->PlugAt(2)->IsNameEditable()) << "an idle spare";
    EXPECT_FALSE(sw->PlugAt(2)->IsValueEditable());
    EXPECT_TRUE(sw->PlugAt(2)->IsUnusedSpare());
    spare->SetName("A");
    ASSERT_TRUE(b->FindPlug("Out")->ConnectPins(sw->PlugAt(2)));
    sw->PlugAt(2)->SetName("B");
    EXPECT_EQ(sw->PlugCount(), 5);
    EXPECT_EQ(choice->GetListText(), "A,B");
    EXPECT_EQ(list->FindPlug("Choice Out")->GetListText(), "A,B") << "a list output offers what it feeds";
    EXPECT_FALSE(list->requests.empty()) << "the choices were re-announced upstream";
    for (const auto& r : list->requests) EXPECT_EQ(r.second, UC_CHOICES_MAY_HAVE_CHANGED);

    // The wire goes: the pin that lost it goes too, the others stay.
    list->requests.clear();
    delete w1;
    EXPECT_EQ(sw->PlugCount(), 4);
    EXPECT_EQ(sw->PlugAt(1)->GetName(), "B");
    EXPECT_EQ(choice->GetListText(), "B");
    EXPECT_FALSE(list->requests.empty());
    int idle = 0;
    for (CPlug2* p : sw->pins()) idle += p->IsUnusedSpare();
    EXPECT_EQ(idle, 1) << "one spare remains";
}

// While a module is destroyed its pins go without code 14 and without
// "{AUTO}" announcements; the parent hears code 16 once.
TEST(ModuleDocument, DestructionAnnouncesNothingButItsGoing) {
    TestTypes types;
    TestContainerDoc box(types["Test Container"]);
    auto* sw = static_cast<CUG*>(box.AddChild(types.make("Test Switch")));
    auto* a = static_cast<CUG*>(box.AddChild(types.make("Test Osc")));
    auto* list = static_cast<TestListDoc*>(box.AddChild(types.make("Test List")));
    ASSERT_TRUE(list->FindPlug("Choice Out")->ConnectPins(sw->FindPlug("Choice")));
    ASSERT_TRUE(a->FindPlug("Out")->ConnectPins(sw->PlugAt(1)));
    // A wire back into the same module must not disturb the removal.
    // (The wired spare took the name "Out": the output is found by kind.)
    ASSERT_TRUE(sw->FindPlugByType(DR_OUT, DT_FSAMPLE, 0)->ConnectPins(sw->PlugAt(2)));
    list->requests.clear();
    NoteLog log;
    box.AddListener(&log);
    box.RemoveChild(sw);  // out of the list; the module keeps its parent
    log.seen.clear();
    delete sw;
    EXPECT_EQ(log.count(NC_STRUCTURE), 0) << "no structure change announced for the dying module";
    EXPECT_TRUE(list->requests.empty()) << "no \"{AUTO}\" announcement";
    bool gone = false;
    for (const auto& n : log.seen) gone = gone || (n.first == NC_CHILD_GONE && n.second == notify_arg(sw));
    EXPECT_TRUE(gone) << "the parent hears that the module goes";
    EXPECT_TRUE(a->FindPlug("Out")->wires().empty()) << "the far pins forgot the wires";
    EXPECT_TRUE(list->FindPlug("Choice Out")->wires().empty());
    EXPECT_EQ(box.children.size(), 2u) << "the wires left the container";
    box.RemoveListener(&log);
}

TEST(ModuleDocument, UnregisteredTypeLoadsInertWithOneMessage) {
    TestTypes types;
    MessageRecorder messages;
    PatchWriter w(types.registry);
    auto& ghost = w.module_without_pins("Future Filter");
    ghost.add_pin(0, "3.5");
    ghost.add_pin(1, "x");
    auto& gain = w.module("Test Gain");
    w.connect(gain.pin("Out"), ghost.pin_at(0));
    ArchiveBuilder b;
    w.write(b, ghost);
    w.write(b, gain);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<CUG> m(ar.ReadObjectOf<CUG>());
    std::unique_ptr<CUG> g(ar.ReadObjectOf<CUG>());
    ASSERT_TRUE(m && g);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("\"Future Filter\""), std::string::npos) << messages.texts[0];
    EXPECT_TRUE(m->IsInert());
    ASSERT_TRUE(m->GetType()) << "never a null type";
    EXPECT_EQ(m->GetType()->GetName(), "Future Filter");
    EXPECT_EQ(m->CreateView(VIEW_STRUCTURE), nullptr);
    EXPECT_EQ(m->CreateEngineObject(), nullptr);
    EXPECT_TRUE(m->IsDisabled());
    CPlug2* p = m->PlugAt(0);
    EXPECT_TRUE(p->is_inert());
    EXPECT_EQ(p->GetValueText(), "3.5") << "what was read is kept";
    EXPECT_FALSE(p->IsValueEditable());
    EXPECT_EQ(p->GetFlags(), uint32_t(IO_DOC_ONLY | IO_HIDDEN));
    EXPECT_TRUE(parameter_names(*m) == std::vector<std::string>{"Title"}) << "inert pins are no parameters";
    EXPECT_EQ(g->FindPlug("Out")->CountEngineConnections(), 0) << "an inert module reaches no engine";
    TestContainerDoc box(types["Test Container"]);
    box.AddChild(m.get());
    box.AddChild(g.get());
    MessageRecorder refusals;
    EXPECT_EQ(g->FindPlug("Out")->ConnectPins(m->PlugAt(1)), nullptr);
    EXPECT_EQ(refusals.texts.size(), 1u) << "inert pins take no new wires";
    box.RemoveChild(m.get());
    box.RemoveChild(g.get());
    m->SetParent(nullptr);
    g->SetParent(nullptr);
}

TEST(ModuleDocument, PinOutsideTheTypesDefinitionsLoadsInert) {
    TestTypes types;
    MessageRecorder messages;
    PatchWriter w(types.registry);
    auto& gain = w.module("Test Gain");
    gain.add_pin(9, "1");
    auto& gain2 = w.module("Test Gain");
    gain2.add_pin(-3, "1");
    auto& good = w.module("Test Gain");
    ArchiveBuilder b;
    w.write(b, gain);
    w.write(b, gain2);
    w.write(b, good);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    LoadReportScope report;
    std::unique_ptr<CUG> m(ar.ReadObjectOf<CUG>());
    std::unique_ptr<CUG> m2(ar.ReadObjectOf<CUG>());
    std::unique_ptr<CUG> ok(ar.ReadObjectOf<CUG>());
    EXPECT_TRUE(m->IsInert());
    EXPECT_EQ(m->GetType()->GetName(), "Test Gain");
    EXPECT_NE(m->GetType(), types["Test Gain"]);
    EXPECT_TRUE(m->FindPlug("Signal") == nullptr) << "no pin keeps a definition";
    EXPECT_TRUE(m2->IsInert());
    EXPECT_FALSE(ok->IsInert());
    ASSERT_EQ(messages.texts.size(), 2u) << "one message per distinct problem in one read";
    EXPECT_NE(messages.texts[0].find("\"Test Gain\" has no pin 9"), std::string::npos) << messages.texts[0];

    // The same problem twice in one read is reported once.
    messages.texts.clear();
    PatchWriter w2(types.registry);
    ArchiveBuilder b2;
    auto& x = w2.module_without_pins("Gone");
    auto& y = w2.module_without_pins("Gone");
    w2.write(b2, x);
    w2.write(b2, y);
    MemorySource src2(b2.bytes().data(), b2.size());
    CArchive ar2(src2);
    std::unique_ptr<CUG> gx(ar2.ReadObjectOf<CUG>());
    std::unique_ptr<CUG> gy(ar2.ReadObjectOf<CUG>());
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST(ModuleDocument, CommandsRectanglesAndDisabling) {
    TestTypes types;
    FakeDocument doc;
    TestContainerDoc box(types["Test Container"]);
    box.document = &doc;
    auto* prog = static_cast<TestProgramDoc*>(box.AddChild(types.make("Test Program")));
    prog->OnCommand(34927 + 3);
    EXPECT_EQ(prog->program, 3);
    prog->OnCommand(35126);
    EXPECT_EQ(prog->program, 199);
    prog->OnCommand(34913);

    NoteLog log;
    prog->AddListener(&log);
    prog->SetRect(VIEW_PANEL, {1, 1, 5, 5});
    EXPECT_TRUE(log.seen.empty()) << "a plain module has no panel rectangle";
    EXPECT_EQ(prog->GetRect(VIEW_PANEL), KvRect{});
    prog->SetRect(VIEW_STRUCTURE, {1, 1, 5, 5});
    prog->SetRect(VIEW_STRUCTURE, {1, 1, 5, 5});
    EXPECT_EQ(log.count(NC_RECT), 1);
    EXPECT_EQ(prog->GetRect(VIEW_STRUCTURE), (KvRect{1, 1, 5, 5}));

    EXPECT_FALSE(prog->IsDisabled());
    doc.app.running = true;
    prog->OnCommand(34918);
    EXPECT_TRUE(prog->IsDisabled());
    EXPECT_EQ(log.count(NC_DISABLED), 1);
    EXPECT_EQ(doc.app.log, std::vector<std::string>{"restart"});
    EXPECT_EQ(prog->CreateEngineObject(), nullptr) << "a disabled module makes no engine object";

    prog->SetName(prog->GetName());
    EXPECT_EQ(log.count(NC_NAME), 1) << "sent also when unchanged";
    prog->RemoveListener(&log);
}

// An IO pin pairs with the spare on the other side of the boundary at its
// first wire and takes the direction and datatype of what it is wired to;
// removing it removes its partner too.
TEST(ModuleDocument, IOPinsPairAcrossTheBoundary) {
    TestTypes types;
    TestContainerDoc outer(types["Test Container"]);
    auto* inner = static_cast<TestContainerDoc*>(outer.AddChild(types.make("Test Container")));
    inner->registry = &types.registry;
    auto* osc = static_cast<CUG*>(outer.AddChild(types.make("Test Osc")));
    auto* io = inner->GetIOModule();
    ASSERT_TRUE(io);
    auto* gain = static_cast<CUG*>(inner->AddChild(types.make("Test Gain")));

    auto* outside = dynamic_cast<CPlugIO2*>(inner->PlugAt(0));
    ASSERT_TRUE(osc->FindPlug("Out")->ConnectPins(outside));
    CPlugIO2* inside = outside->GetPartner();
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->owner(), io);
    EXPECT_EQ(inside->GetPartner(), outside);
    EXPECT_EQ(outside->GetDirection(), DR_IN);
    EXPECT_EQ(inside->GetDirection(), DR_OUT);
    EXPECT_EQ(outside->GetName(), "Out");
    EXPECT_EQ(inside->GetName(), "Out");
    EXPECT_NE(inner->SpareIOPin(), outside) << "a fresh spare on the container";
    EXPECT_NE(io->SpareIOPin(), inside) << "and one on the IO module";
    ASSERT_TRUE(inside->ConnectPins(gain->FindPlug("Signal")));
    EXPECT_EQ(outside->Resolve(), gain->FindPlug("Signal"));
    EXPECT_EQ(inside->Resolve(), gain->FindPlug("Signal"));
    EXPECT_EQ(outside->GetFlags(), 0x1u | 0x4Cu) << "the real pin's flags and the IO flags";

    const int io_pins = io->PlugCount();
    inner->RemovePlug(outside);
    EXPECT_EQ(io->PlugCount(), io_pins - 1) << "the partner went too";
}

// Resolve ends on every graph: partners and wires that lead round give the
// start pin.
TEST(ModuleDocument, ResolveEndsOnALoopedChain) {
    TestTypes types;
    TestContainerDoc box(types["Test Container"]);
    auto* m1 = static_cast<CUG*>(box.AddChild(types.make("Test IO Mod")));
    auto* m2 = static_cast<CUG*>(box.AddChild(types.make("Test IO Mod")));
    auto* m3 = static_cast<CUG*>(box.AddChild(types.make("Test IO Mod")));
    auto* a = static_cast<CPlugIO2*>(m1->PlugAt(0));
    auto* b = static_cast<CPlugIO2*>(m2->PlugAt(0));
    auto* c = static_cast<CPlugIO2*>(m3->PlugAt(0));
    // a -> partner b -> partner a (inputs cross to their partners).
    a->SetDirection(DR_IN);
    b->SetDirection(DR_IN);
    a->SetPartner(b);
    b->SetPartner(a);
    EXPECT_EQ(a->Resolve(), a);
    EXPECT_EQ(b->Resolve(), b);
    // a -> b, b's output wire -> c, c -> partner a: a three-pin loop that
    // never comes back to the start by the plain rule.
    b->SetDirection(DR_OUT);
    c->SetDirection(DR_IN);
    c->SetPartner(a);
    auto* w = CLine2::FromOldWire(b, c);
    b->AddWire(w);
    c->AddWire(w);
    EXPECT_EQ(a->Resolve(), a);
    EXPECT_EQ(c->Resolve(), c);
    EXPECT_EQ(a->GetFlags(), 0x4Cu);
    EXPECT_EQ(a->GetListText(), "");
    // The wire goes: the spares that lost their wires go with it.
    delete w;
    EXPECT_EQ(m2->PlugCount(), 1);
}

// Damaged partner links: a pin that is its own partner, two pins of one
// module partnered with each other, a partner that does not name the pin
// back. Reading and destroying such modules frees every pin once; after
// load only links that are returned remain.
TEST(ModuleDocument, DamagedPartnerLinksGoCleanly) {
    TestTypes types;
    PatchWriter w(types.registry);
    auto& self = w.module("Test IO Mod");
    self.pin("Spare").partner = &self.pin("Spare");
    auto& pair = w.module("Test IO Mod");
    auto& second = pair.add_copy(pair.pin("Spare"));
    pair.pin_at(0).partner = &second;
    second.partner = &pair.pin_at(0);
    auto& one_way = w.module("Test IO Mod");
    auto& other = w.module("Test IO Mod");
    one_way.pin("Spare").partner = &other.pin("Spare");
    for (const bool after_load : {false, true}) {
        w.start_archive();
        ArchiveBuilder b;
        w.write(b, self);
        w.write(b, pair);
        w.write(b, one_way);
        w.write(b, other);
        MemorySource src(b.bytes().data(), b.size());
        CArchive ar(src);
        std::unique_ptr<CUG> m1(ar.ReadObjectOf<CUG>());
        std::unique_ptr<CUG> m2(ar.ReadObjectOf<CUG>());
        std::unique_ptr<CUG> m3(ar.ReadObjectOf<CUG>());
        std::unique_ptr<CUG> m4(ar.ReadObjectOf<CUG>());
        ASSERT_TRUE(m1 && m2 && m3 && m4);
        if (after_load) {
            for (CUG* m : {m1.get(), m2.get(), m3.get(), m4.get()}) m->AfterLoad();
            EXPECT_EQ(m1->PlugAt(0)->GetPartner(), nullptr) << "not its own partner";
            EXPECT_EQ(m2->PlugAt(0)->GetPartner(), m2->PlugAt(1)) << "a returned link stays";
            EXPECT_EQ(m3->PlugAt(0)->GetPartner(), nullptr) << "a link not returned goes";
        }
        m4.reset();  // the pin that m3's pin names goes first
        m1.reset();
        m2.reset();
        m3.reset();
    }
}

// A module takes over another one's wires, value texts (pins matched by
// name), rectangles, title and disabled flag.
TEST(ModuleDocument, CopySettingsFromAnotherModule) {
    TestTypes types;
    TestContainerDoc box(types["Test Container"]);
    auto* osc = static_cast<CUG*>(box.AddChild(types.make("Test Osc")));
    auto* old_gain = static_cast<CUG*>(box.AddChild(types.make("Test Gain")));
    auto* new_gain = static_cast<CUG*>(box.AddChild(types.make("Test Gain")));
    ASSERT_TRUE(osc->FindPlug("Out")->ConnectPins(old_gain->FindPlug("Signal")));
    old_gain->FindPlug("Gain")->SetValueText("8");
    old_gain->SetRect(VIEW_STRUCTURE, {5, 6, 25, 26});
    old_gain->SetName("Old");
    old_gain->ToggleDisabled();
    new_gain->CopySettingsFrom(old_gain);
    ASSERT_EQ(new_gain->FindPlug("Signal")->wires().size(), 1u);
    EXPECT_EQ(new_gain->FindPlug("Signal")->GetConnectedPlug(), osc->FindPlug("Out"));
    EXPECT_EQ(osc->FindPlug("Out")->wires().size(), 2u);
    EXPECT_EQ(new_gain->FindPlug("Gain")->GetValueText(), "8");
    EXPECT_EQ(new_gain->GetRect(VIEW_STRUCTURE), (KvRect{5, 6, 25, 26}));
    EXPECT_EQ(new_gain->GetName(), "Old");
    EXPECT_TRUE(new_gain->IsDisabled());
}

}  // namespace cug_test
