// A per-voice control output (a "Voltage To List"'s "List Out") that leaves
// its polyphonic container for a shared input: voice 0 drives the shared
// input, the other voices' copies feed only their own voice, and no hidden
// adder is made for it.
#include <gtest/gtest.h>

#include <typeinfo>

#include "document/container.h"
#include "document/line.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "document/plug_io.h"
#include "engine/ug_adder.h"
#include "engine/ug_adder_midi.h"
#include "engine/ug_container.h"
#include "engine/uplug.h"
#include "engine/voice.h"
#include "modules/dsp/ug_voltage_to_enum.h"
#include "tests/engine/document_build.h"
#include "tests/midi/voice_rig.h"

namespace voice_control_outputs_test {

using namespace bench;

namespace {

// Inside "Voices": "Midi to CV" Pitch -> "Voltage To List" -> "Waveform" of
// the voice's own "Oscillator" and, through the container's pin, of an
// "Oscillator" outside.
struct ListOutPatch {
    explicit ListOutPatch(int polyphony) {
        ModuleRegistry& r = GetModuleRegistry();
        poly = static_cast<CContainer*>(d.top->AddChild(r.CreateModule("Container")));
        poly->FindPlug("Polyphony")->SetValueText(std::to_string(polyphony));
        notes = static_cast<CUG*>(poly->AddChild(r.CreateModule("Midi to CV")));
        list = static_cast<CUG*>(poly->AddChild(r.CreateModule("Voltage To List")));
        inner = static_cast<CUG*>(poly->AddChild(r.CreateModule("Oscillator")));
        outside = static_cast<CUG*>(d.top->AddChild(r.CreateModule("Oscillator")));
        EXPECT_TRUE(poly->CreateWire(notes->FindPlug("Pitch"), list->FindPlug("Signal in")));
        EXPECT_TRUE(poly->CreateWire(notes->FindPlug("Pitch"), inner->FindPlug("Pitch")));
        // The inner wire first: the list output offers the waveform list.
        EXPECT_TRUE(poly->CreateWire(list->FindPlug("List Out"), inner->FindPlug("Waveform")));
        CLine2* out = poly->CreateWire(list->FindPlug("List Out"), poly->GetIOModule()->FindPlug("Spare"));
        EXPECT_TRUE(out);
        auto* inner_pin = out ? dynamic_cast<CPlugIO2*>(out->to()) : nullptr;
        EXPECT_TRUE(inner_pin && inner_pin->GetPartner());
        if (inner_pin && inner_pin->GetPartner()) {
            EXPECT_TRUE(d.top->CreateWire(inner_pin->GetPartner(), outside->FindPlug("Waveform")));
        }
    }
    ug_container* voices() const { return dynamic_cast<ug_container*>(poly->engine_object()); }
    UPlug* shared_waveform() const { return outside->engine_object()->find_plug_by_name("Waveform"); }

    DocumentBuild d;
    CContainer* poly;
    CUG* notes;
    CUG* list;
    CUG* inner;
    CUG* outside;
};

int count_adders(ug_container* c) {
    int n = 0;
    for (int v = 0; v < c->voice_count(); ++v)
        for (ug_base* u : c->voice(v)->ugs) {
            if (typeid(*u) == typeid(ug_adder) || typeid(*u) == typeid(ug_adder_midi)) ++n;
            if (auto* inner = dynamic_cast<ug_container*>(u)) n += count_adders(inner);
        }
    return n;
}

}  // namespace

TEST(VoiceControlOutputs, VoiceZeroDrivesTheSharedInputAtEveryPolyphony) {
    for (int polyphony : {1, 2, 8}) {
        SCOPED_TRACE(polyphony);
        ListOutPatch p(polyphony);
        p.d.build();
        ASSERT_TRUE(p.d.root);
        ug_container* voices = p.voices();
        ASSERT_TRUE(voices);
        ASSERT_EQ(voices->voice_count(), polyphony);
        auto* list0 = dynamic_cast<ug_voltage_to_enum*>(p.list->engine_object());
        ASSERT_TRUE(list0);
        EXPECT_TRUE(list0->has_flag(UGF_PER_VOICE));
        EXPECT_EQ(count_adders(p.d.root), 0) << "no adder for a list output";

        UPlug* shared = p.shared_waveform();
        ASSERT_EQ(shared->connections.size(), 1u);
        EXPECT_EQ(shared->connections[0]->from, list0->get_plug(ug_voltage_to_enum::PN_LIST_OUT));
        EXPECT_EQ(shared->redirect, nullptr);
        // Each clone feeds its own voice's oscillator only.
        int clones = 0;
        for (it_ug_clones it(list0); !it.IsDone(); it.Next()) {
            if (it.Current() == list0) continue;
            ++clones;
            UPlug* out = it.Current()->get_plug(ug_voltage_to_enum::PN_LIST_OUT);
            ASSERT_EQ(out->connections.size(), 1u);
            EXPECT_NE(out->connections[0]->to->owner, p.outside->engine_object());
            EXPECT_TRUE(out->connections[0]->to->owner->has_flag(UGF_PER_VOICE));
        }
        EXPECT_EQ(clones, polyphony - 1);

        // Voice 0's choice reaches the shared input; the others' do not.
        auto* midi = new notes_test::MidiScript();
        midi->set_master(&p.d.rig.master);
        midi->setup_from_declaration();
        p.d.root->add_unit_generator(midi);
        midi->set_sort_order(100000);
        ug_base::connect_plugs(midi->get_plug(0), p.notes->engine_object()->find_plug_by_name("MIDI In"));
        midi->add(200, 0x90, 93, 100);  // 7 V
        midi->add(600, 0x90, 45, 100);  // 3 V
        p.d.start();
        const auto* waveform = static_cast<const int16_t*>(shared->storage);
        auto run_to = [&](uint32_t t) {
            while (p.d.rig.master.master_clock() < t) p.d.rig.master.run_sub_blocks(64);
        };
        run_to(500);
        EXPECT_EQ(list0->choice(), 4) << "Pulse";
        EXPECT_EQ(*waveform, 4);
        run_to(900);
        if (polyphony > 1) {
            int ramps = 0;  // the voice that took the second note
            for (int v = 1; v < voices->voice_count(); ++v)
                for (ug_base* u : voices->voice(v)->ugs)
                    if (auto* l = dynamic_cast<ug_voltage_to_enum*>(u); l && l->choice() == 2) ++ramps;
            EXPECT_EQ(ramps, 1) << "Ramp, in another voice";
            EXPECT_EQ(list0->choice(), 4);
            EXPECT_EQ(*waveform, 4) << "still voice 0's";
        } else {
            EXPECT_EQ(*waveform, 2) << "the one voice took the note";
        }
        p.d.stop();
    }
}

}  // namespace voice_control_outputs_test
