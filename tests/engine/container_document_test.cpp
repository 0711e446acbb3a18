// The engine build of container documents: children order, flattened and
// nested sub-containers, note-source rules and wires through container pins.
#include <gtest/gtest.h>

#include <memory>

#include "document/container.h"
#include "document/line.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/plug_io.h"
#include "engine/engine_build.h"
#include "engine/kv_exception.h"
#include "engine/ug_container.h"
#include "test_bench.h"
#include "voice_units.h"

namespace container_document_test {

using namespace bench;
using namespace voices;

namespace {

// The unit behind the registered "IO Mod" type. It only marks itself as container IO and goes to
// sleep at construction. Its single declared pin has the direction DR_CONTAINER_IO, neither a
// plain input nor a plain output.
class TestIOMod : public ug_base {
public:
    TestIOMod() {
        set_flag(UGF_CONTAINER_IO);
        set_sleep_routine();
    }
    ug_base* create() override { return new TestIOMod(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Spare", DR_CONTAINER_IO, DT_FSAMPLE, "", "", 0x4C, ""));
    }
};

ug_base* make_pass() { return new TestPass(false); }
ug_base* make_note_source() { return new TestNoteSource(); }
ug_base* make_io() { return new TestIOMod(); }
ug_base* make_container() { return new ug_container(); }

// Installs a private registry of four module types as the global type resolver for its own
// lifetime. Each test declares it first, so that it is destroyed last and the documents are torn
// down while their types can still be resolved.
struct Types {
    Types() : registry(std::span<const BuiltInModuleRow>{}), previous(module_type_resolver()) {
        // The container row is the one that passes a document factory; the other three pass null
        // there, and the tests handle their modules as plain CUG.
        registry.RegisterModule(new Module_Info("Container", "", 0, 0, &CContainer::Create, &make_container, 0x103, "", 3));
        registry.RegisterModule(new Module_Info("IO Mod", "", 0, 0, nullptr, &make_io, 0x106, "", 4));
        registry.RegisterModule(new Module_Info("Pass", "", 0, 0, nullptr, &make_pass, 0x100, "", 700));
        registry.RegisterModule(new Module_Info("Note Src", "", 0, 0, nullptr, &make_note_source, 0x120, "", 701));
        set_module_type_resolver(&registry);
    }
    ~Types() { set_module_type_resolver(previous == &GetModuleRegistry() ? nullptr : previous); }
    template <class T = CUG>
    T* make(const char* name) {
        // The cast is unchecked, so T must fit the row named: CContainer for "Container", the
        // default CUG for the rest.
        return static_cast<T*>(registry.CreateModule(name));
    }
    ModuleRegistry registry;
    ModuleTypeResolver* previous;
};

// Builds and prepares the engine of a top container.
struct Build {
    // The build scope is opened on the rig's master in the initializer list, so it is already
    // active when the body creates the engine objects.
    explicit Build(CContainer& top) : rig(16), scope(&rig.master), top(top) {
        root = dynamic_cast<ug_container*>(top.CreateEngineObject());
        try {
            if (root) top.PrepareEngine();
        } catch (...) {
            // A constructor that throws gets no destructor call, so the clean-up of ~Build is
            // repeated here. The document lets go of its units before they are deleted, which
            // keeps its pointers from dangling, and the test still receives the exception.
            top.ForgetEngineObject();
            delete root;
            throw;
        }
    }
    ~Build() {
        // Same order as in the catch block. The first test has already called ForgetEngineObject
        // itself when this runs, so a second call has to be harmless.
        top.ForgetEngineObject();
        delete root;
    }
    Rig rig;
    EngineBuildScope scope;
    CContainer& top;
    ug_container* root = nullptr;
};

// Looks through the container's own voices only and does not descend into nested containers. That
// is why a hit on the outer container proves that a unit was flattened into it.
bool holds(ug_container* c, ug_base* u) {
    for (int v = 0; v < c->voice_count(); ++v)
        for (ug_base* x : c->voice(v)->ugs)
            if (x == u) return true;
    return false;
}

}  // namespace

TEST(ContainerDocument, ChildrenOrderAndUnitOrder) {
    Types types;
    std::unique_ptr<CContainer> top(types.make<CContainer>("Container"));
    ASSERT_TRUE(top);
    CUG* io = top->GetIOModule();
    ASSERT_TRUE(io) << "a new container starts with its IO module";
    EXPECT_EQ(io->GetRect(VIEW_STRUCTURE).left, 20);
    CUG* a = static_cast<CUG*>(top->AddChild(types.make("Pass")));
    CUG* b = static_cast<CUG*>(top->AddChild(types.make("Pass")));
    CUG* c = static_cast<CUG*>(top->AddChild(types.make("Pass")));
    CLine2* w1 = top->CreateWire(a->FindPlug("Out"), b->FindPlug("In"));
    CLine2* w2 = top->CreateWire(b->FindPlug("Out"), c->FindPlug("In"));
    // Each new module goes to the front, so adding a, b, c gives c, b, a before the IO module that
    // was there from the start. Wires go to the end in the order they were made.
    EXPECT_EQ(top->children(), (std::vector<CDocOb*>{c, b, a, io, w1, w2}));
    Build build(*top);
    ASSERT_TRUE(build.root);
    // Units in children order (C, B, A) before ordering; then sorted by order.
    EXPECT_TRUE(holds(build.root, a->engine_object()));
    EXPECT_GT(a->engine_object()->sort_order(), b->engine_object()->sort_order());
    EXPECT_GT(b->engine_object()->sort_order(), c->engine_object()->sort_order());
    ASSERT_EQ(c->engine_object()->get_plug(0)->connections.size(), 1u);
    // On a TestPass plug 0 is "In" and plug 1 is "Out", so this is the wire w2 as the engine sees
    // it.
    EXPECT_EQ(c->engine_object()->get_plug(0)->connections.front()->from, b->engine_object()->get_plug(1));
    // Only the document's pointers are cleared: a's goes too, although the call is on the top
    // container. The units live on until ~Build deletes the root.
    build.top.ForgetEngineObject();
    EXPECT_EQ(a->engine_object(), nullptr);
}

// A sub-container without a note source inside a polyphonic container is
// flattened: its children are units of the outer voice, and they are cloned
// with it.
TEST(ContainerDocument, NoteSourceFreeSubContainerIsFlattened) {
    Types types;
    std::unique_ptr<CContainer> top(types.make<CContainer>("Container"));
    auto* poly = static_cast<CContainer*>(top->AddChild(types.make<CContainer>("Container")));
    poly->FindPlug("Polyphony")->SetValueText("3");
    CUG* ns = static_cast<CUG*>(poly->AddChild(types.make("Note Src")));
    auto* sub = static_cast<CContainer*>(poly->AddChild(types.make<CContainer>("Container")));
    CUG* inner = static_cast<CUG*>(sub->AddChild(types.make("Pass")));
    // The note source feeds the inner module through the sub-container's pin.
    CLine2* in_wire = poly->CreateWire(ns->FindPlug("Gate"), sub->FindPlug("Spare"));
    ASSERT_TRUE(in_wire);
    // The wire itself tells which pin of the sub-container it ended on; that pin's partner is the
    // matching pin on the inside.
    auto* box_pin = static_cast<CPlugIO2*>(in_wire->to());
    ASSERT_TRUE(box_pin->GetPartner());
    // Completes the path: Gate, pin on the box, its partner inside, then "In" of the inner module.
    sub->CreateWire(box_pin->GetPartner(), inner->FindPlug("In"));

    Build build(*top);
    ASSERT_TRUE(build.root);
    auto* poly_ug = dynamic_cast<ug_container*>(poly->engine_object());
    ASSERT_TRUE(poly_ug);
    EXPECT_TRUE(holds(poly_ug, inner->engine_object())) << "flattened into the polyphonic container";
    EXPECT_TRUE(holds(poly_ug, sub->engine_object())) << "with its own unit";
    EXPECT_EQ(poly_ug->voice_count(), 3);
    EXPECT_TRUE(inner->engine_object()->has_flag(UGF_PER_VOICE));
    // One direct connection must be left from those two document wires, with nothing of the
    // sub-container in between.
    ASSERT_EQ(inner->engine_object()->get_plug(0)->connections.size(), 1u);
    EXPECT_EQ(inner->engine_object()->get_plug(0)->connections.front()->from->owner, ns->engine_object())
        << "joined through the container pins";
}

TEST(ContainerDocument, NestedNoteSourcesFailWithCodeTwo) {
    Types types;
    std::unique_ptr<CContainer> top(types.make<CContainer>("Container"));
    auto* poly = static_cast<CContainer*>(top->AddChild(types.make<CContainer>("Container")));
    poly->AddChild(types.make("Note Src"));
    auto* inner = static_cast<CContainer*>(poly->AddChild(types.make<CContainer>("Container")));
    inner->AddChild(types.make("Note Src"));
    try {
        // The exception leaves Build's constructor, so FAIL is reached only if the build went
        // through. Here each container holds one note source, but one container lies inside the
        // other.
        Build build(*top);
        FAIL() << "no error";
    } catch (const KvException& e) {
        EXPECT_EQ(e.code, 2);
    }
    // Also covers a throw from CreateEngineObject, which Build calls outside its try block.
    top->ForgetEngineObject();

    // Two note sources directly in one container.
    std::unique_ptr<CContainer> top2(types.make<CContainer>("Container"));
    auto* twice = static_cast<CContainer*>(top2->AddChild(types.make<CContainer>("Container")));
    twice->AddChild(types.make("Note Src"));
    twice->AddChild(types.make("Note Src"));
    try {
        Build build(*top2);
        FAIL() << "no error";
    } catch (const KvException& e) {
        EXPECT_EQ(e.code, 2);
        // Code 2 is shared with the nested case above, so part of the text is checked as well to
        // tell that this is the error for modules placed together.
        EXPECT_NE(e.message.find("Put each in it's own container."), std::string::npos);
    }
    top2->ForgetEngineObject();
}

// A wire into a container pin whose inner partner reaches no enabled module
// is left out of the engine.
TEST(ContainerDocument, WireIntoAnIdleContainerPinIsNotConnected) {
    Types types;
    std::unique_ptr<CContainer> top(types.make<CContainer>("Container"));
    CUG* src = static_cast<CUG*>(top->AddChild(types.make("Pass")));
    auto* sub = static_cast<CContainer*>(top->AddChild(types.make<CContainer>("Container")));
    CLine2* w = top->CreateWire(src->FindPlug("Out"), sub->FindPlug("Spare"));
    ASSERT_TRUE(w);
    Build build(*top);
    ASSERT_TRUE(build.root);
    // The document wire exists, but nothing is wired to the pin's inner side, so "Out" (plug 1)
    // ends up with no engine connection at all.
    EXPECT_TRUE(src->engine_object()->get_plug(1)->connections.empty());
}

}  // namespace container_document_test
