// Unit generators built from module documents: their pins, the document's
// value texts, and value changes while the engine runs.
#include <gtest/gtest.h>

#include <memory>

#include "document/cug.h"
#include "document/line.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/plug_io.h"
#include "engine/engine_build.h"
#include "engine/uparameter.h"
#include "test_bench.h"

namespace document_engine_test {

using namespace bench;

namespace {

// In (audio), Spare (audio, 0x4C), Doc (text, document only), Out (audio,
// valued by the document, "2").
class SpareUnit : public ug_base {
public:
    ug_base* create() override { return new SpareUnit(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "In", DR_IN, DT_FSAMPLE, "0", "", 0, ""));
        pin_list_add(list, InterfaceObject(nullptr, "Spare", DR_IN, DT_FSAMPLE, "0", "", 0x4C, ""));
        pin_list_add(list, InterfaceObject(&doc_, "Doc", DR_IN, DT_TEXT, "x", "", 0x400, ""));
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "2", "", 0x20, ""));
    }
    std::string doc_;
};

// One IO spare (DR_CONTAINER_IO, 0x4C), as the IO module and the
// container declare it.
class IOUnit : public ug_base {
public:
    ug_base* create() override { return new IOUnit(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Spare", DR_CONTAINER_IO, DT_FSAMPLE, "", "", 0x4C, ""));
    }
};

ug_base* make_probe() { return new RecordingProbe(); }
ug_base* make_io_unit() { return new IOUnit(); }
ug_base* make_spare_unit() { return new SpareUnit(); }

struct Types {
    Types() : registry(std::span<const BuiltInModuleRow>{}) {
        registry.RegisterModule(new Module_Info("Probe", "", 0, 0, nullptr, &make_probe, 0x100, "", 600));
        registry.RegisterModule(new Module_Info("Spare Unit", "", 0, 0, nullptr, &make_spare_unit, 0x100, "", 601));
        registry.RegisterModule(new Module_Info("IO Unit", "", 0, 0, nullptr, &make_io_unit, 0x106, "", 602));
        registry.RegisterModule(new Module_Info("Box Unit", "", 0, 0, nullptr, &make_io_unit, 0x103, "", 603));
    }
    CUG* make(const char* name) { return static_cast<CUG*>(registry.CreateModule(name)); }
    ModuleRegistry registry;
};

UParameter* parameter_feeding(UPlug* input) {
    if (input->connections.empty()) return nullptr;
    UPlug* src = input->connections.front()->from;
    return src->get_fed_pin() == input ? static_cast<UParameter*>(src) : nullptr;
}

}  // namespace

TEST(DocumentEngine, SetupFromDocumentMakesOnePinPerEnginePin) {
    Rig rig(16);
    Types types;
    std::unique_ptr<CUG> probe(types.make("Probe"));
    std::unique_ptr<CUG> doc(types.make("Spare Unit"));
    ASSERT_TRUE(probe && doc);
    doc->SetName("Mixer");
    // A wired spare (which made a fresh one): pins In, Spare, Spare, Doc, Out.
    auto* wire = new CLine2(probe->FindPlug("Out"), doc->PlugAt(1));
    ASSERT_EQ(doc->PlugCount(), 5);

    EngineBuildScope build(&rig.master);
    probe->AddToEngine(rig.root.get(), rig.root.get());
    doc->AddToEngine(rig.root.get(), rig.root.get());
    ug_base* u = doc->engine_object();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->document(), doc.get());
    EXPECT_EQ(u->master(), &rig.master);
    EXPECT_EQ(u->program_owner(), rig.root.get());
    EXPECT_EQ(u->message_title(), "Mixer");
    ASSERT_EQ(u->plug_count(), 3) << "the idle spare and the document-only pin have none";
    EXPECT_EQ(doc->EnginePinOf(doc->PlugAt(0)), u->get_plug(0));
    EXPECT_EQ(doc->EnginePinOf(doc->PlugAt(1)), u->get_plug(1));
    EXPECT_EQ(doc->EnginePinOf(doc->PlugAt(2)), nullptr);
    EXPECT_EQ(doc->EnginePinOf(doc->PlugAt(3)), nullptr);
    EXPECT_EQ(doc->EnginePinOf(doc->PlugAt(4)), u->get_plug(2));
    EXPECT_EQ(u->get_plug(1)->direction, DR_IN) << "the wired spare from its own direction";
    EXPECT_EQ(u->get_plug(1)->declared_name, "") << "a dynamic pin is built without its definition";
    EXPECT_EQ(u->get_plug(0)->declared_name, "In");
    EXPECT_EQ(u->audio_input_count(), 2);
    EXPECT_EQ(u->audio_output_count(), 1);

    // Document values: the unwired input gets a hidden parameter with its
    // text; the wired spare does not; the valued output takes its text.
    UParameter* in_value = parameter_feeding(u->get_plug(0));
    ASSERT_TRUE(in_value);
    EXPECT_FLOAT_EQ(in_value->holder().as_block()->get(0), 0.0f);
    EXPECT_EQ(parameter_feeding(u->get_plug(1)), nullptr);
    EXPECT_FLOAT_EQ(u->get_plug(2)->get_sample_block()->get(0), 0.2f);

    // The engine's view of the module as a title: per-voice mark, sort
    // order, voice index; the title itself stays.
    struct TitleLog : Notifiable {
        void OnNotify(Notifier*, int32_t code, intptr_t arg) override {
            if (code == NC_NAME) texts.push_back(*notify_arg_as<std::string>(arg));
        }
        std::vector<std::string> texts;
    } titles;
    doc->AddListener(&titles);
    u->set_sort_order(-1);  // not ordered yet
    doc->UpdateDebugTitle();
    u->set_sort_order(12);
    u->set_voice_index(3);
    u->set_flag(UGF_PER_VOICE);
    doc->UpdateDebugTitle();
    u->set_flag(0x4000);
    u->set_voice_index(-1);
    doc->UpdateDebugTitle();
    EXPECT_EQ(titles.texts, (std::vector<std::string>{"?Mixer", "+12v3 Mixer", "*12Mixer"}));
    EXPECT_EQ(doc->GetName(), "Mixer");
    doc->RemoveListener(&titles);

    // A disabled module makes no engine object.
    std::unique_ptr<CUG> off(types.make("Probe"));
    off->ToggleDisabled();
    off->AddToEngine(rig.root.get(), rig.root.get());
    EXPECT_EQ(off->engine_object(), nullptr);
    delete wire;
}

// A value changed on the GUI thread while the engine runs reaches the
// engine through its messages and is applied on the audio thread: the
// hidden parameter is not written before the next block.
TEST(DocumentEngine, ValueChangesWhileRunningGoThroughTheEnginesMessages) {
    Rig rig(16);
    Types types;
    std::unique_ptr<CUG> doc(types.make("Probe"));
    CPlug2* level = doc->FindPlug("Level");
    ASSERT_TRUE(level);
    {
        EngineBuildScope build(&rig.master);
        doc->AddToEngine(rig.root.get(), rig.root.get());
    }
    auto* probe = static_cast<RecordingProbe*>(doc->engine_object());
    ASSERT_TRUE(probe);
    UParameter* param = parameter_feeding(probe->level());
    ASSERT_TRUE(param);

    // Before the engine runs the value is set at once.
    level->SetValueText("0.25");
    EXPECT_FLOAT_EQ(*param->holder().as_float(), 0.25f);

    rig.open();
    rig.master.run_sub_blocks(16);
    EXPECT_FLOAT_EQ(probe->level_, 0.25f);

    level->SetValueText("0.75");
    EXPECT_FLOAT_EQ(*param->holder().as_float(), 0.25f) << "nothing written from the GUI thread";
    EXPECT_FLOAT_EQ(probe->level_, 0.25f);
    level->SetValueText("0.5");  // a newer text replaces the staged one
    for (int i = 0; i < 3; ++i) rig.master.run_sub_blocks(16);
    EXPECT_FLOAT_EQ(*param->holder().as_float(), 0.5f);
    EXPECT_FLOAT_EQ(probe->level_, 0.5f);
    for (const auto& m : probe->gui_messages) EXPECT_NE(m.first, UGM_STAGED_PIN_VALUE) << "modules never see it";

    // The document's engine messages go to the engine object as well.
    doc->SendToEngineClones(7, 3);
    rig.master.run_sub_blocks(16);
    ASSERT_FALSE(probe->gui_messages.empty());
    EXPECT_EQ(probe->gui_messages.back(), (std::pair<int32_t, int32_t>(7, 3)));
}

// The engine build of an IO module partners the engine pins of its paired
// pins with those of the container's pins.
TEST(DocumentEngine, IOModulePartnersEnginePinsAcrossTheBoundary) {
    Rig rig(16);
    Types types;
    std::unique_ptr<CUG> box(types.make("Box Unit"));
    std::unique_ptr<CUG> io(types.make("IO Unit"));
    std::unique_ptr<CUG> probe(types.make("Probe"));
    auto* outside = static_cast<CPlugIO2*>(box->PlugAt(0));
    auto* inside = static_cast<CPlugIO2*>(io->PlugAt(0));
    outside->SetPartner(inside);
    inside->SetPartner(outside);
    outside->SetDirection(DR_IN);
    inside->SetDirection(DR_OUT);
    auto* wire = new CLine2(inside, probe->FindPlug("In"));
    EngineBuildScope build(&rig.master);
    box->AddToEngine(rig.root.get(), rig.root.get());
    io->AddToEngine(rig.root.get(), rig.root.get());
    probe->AddToEngine(rig.root.get(), rig.root.get());
    UPlug* a = box->EnginePinOf(outside);
    UPlug* b = io->EnginePinOf(inside);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->partner, b);
    EXPECT_EQ(b->partner, a);
    EXPECT_EQ(box->EnginePinOf(box->SpareIOPin()), nullptr) << "the fresh spares have no engine pin";
    delete wire;
}

}  // namespace document_engine_test
