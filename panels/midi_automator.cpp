#include "panels/midi_automator.h"

#include "document/module_info.h"
#include "document/module_type_resolver.h"
#include "engine/container_services.h"
#include "engine/ug_container.h"
#include "modules/midi/ug_midi_automator.h"
#include "modules/midi/ug_midi_automator_out.h"

KV_IMPLEMENT_SERIAL(CMidiAutomator, CUG, 1, false)

ug_base* CMidiAutomator::CreateEngineObject() {
    // The link of an earlier build belongs to an engine that is gone.
    output_ = nullptr;
    ug_base* u = CUG::CreateEngineObject();
    auto* automator = dynamic_cast<ug_midi_automator*>(u);
    if (!automator) return u;
    Module_Info* type = find_module_type("MIDI Automator Output");
    ug_base* made = type ? type->CreateEngineObject() : nullptr;
    auto* out = dynamic_cast<ug_midi_automator_out*>(made);
    if (!out) {
        delete made;
        return u;
    }
    out->setup_from_document(this);
    out->set_automator(automator);
    UPlug* from = automator->find_plug_by_name("MIDI Out");
    UPlug* to = out->find_plug_by_name("MIDI Out");
    if (from && to) from->redirect = to;
    output_ = out;
    return u;
}

void CMidiAutomator::AddToEngine(ug_container_services* engine_container, ug_base* program_owner) {
    CUG::AddToEngine(engine_container, program_owner);
    if (!output_ || !engine_object()) return;
    engine_container->add_unit_generator(output_);
    output_->set_program_owner(program_owner);
    auto* owner = dynamic_cast<ug_container*>(program_owner);
    if (!owner) owner = dynamic_cast<ug_container*>(engine_container);
    if (owner) owner->set_midi_automator(engine_object(), output_);
}

void CMidiAutomator::ForgetEngineObject() {
    CUG::ForgetEngineObject();
    output_ = nullptr;
}
