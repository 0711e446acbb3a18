// The container's engine build: its units (sub-containers unfolded into
// this one unless they hold a note source), their wires, the hidden
// connections of the MIDI automator, then the order and the voice clones.
#include "document/container.h"

#include "document/generic_parameter.h"
#include "document/line.h"
#include "document/module_info.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/plug_io.h"
#include "engine/kv_exception.h"
#include "engine/ug_container.h"
#include "engine/uplug.h"

// The base class makes this container's own unit, then BuildEngineChildren fills it. A result that
// is no ug_container, null included, goes back as it is, with no children built.
ug_base* CContainer::CreateEngineObject() {
    ug_base* u = CUG::CreateEngineObject();
    auto* c = dynamic_cast<ug_container*>(u);
    if (!c) return u;
    try {
        BuildEngineChildren(c);
    } catch (...) {
        // The container's unit holds what was built so far.
        ForgetEngineObject();
        // Deleted only after the documents have let go of their units; otherwise a child module
        // would keep a pointer to a unit that went with its container.
        delete u;
        throw;
    }
    return u;
}

namespace {
bool has_note_source_child(CContainer* c) {
    for (CUG* m : c->ModuleChildren())
        if (m->GetTypeFlags() & MF_NOTE_SOURCE) return true;
    return false;
}
}  // namespace

void CContainer::BuildEngineChildren(ug_container* target) {
    auto* own = dynamic_cast<ug_container*>(engine_object());
    // target and own differ when a parent unfolds this container: the units go into the parent's
    // target, while own is the unit made for this container alone.
    ug_base* owner = (ShowControlsOn() && !HasPatchSelectChild()) ? static_cast<ug_base*>(target)
                                                                   : static_cast<ug_base*>(own);
    const std::vector<CUG*> modules = ModuleChildren();

    // Units.
    for (CUG* m : modules) {
        auto* sub = dynamic_cast<CContainer*>(m);
        if (!sub) {
            m->AddToEngine(target, owner);
            continue;
        }
        if (!has_note_source_child(sub)) {
            // The qualified call skips CContainer's override, which would build the children
            // inside the sub-container's own unit. Here the recursion below puts them into target,
            // beside that unit.
            ug_base* u = sub->CUG::CreateEngineObject();
            if (!u) continue;
            target->add_unit_generator(u);
            sub->BuildEngineChildren(target);
            u->set_program_owner(owner);
            u->apply_document_values();
            continue;
        }
        sub->AddToEngine(target, owner);
        if (!sub->engine_object()) continue;
        // Walks from this container up to the root: a container with a note source may not stand
        // inside another that holds one directly. Example: the outer one holds a note source and a
        // sub-container with its own; adding the sub-container finds the outer one and throws.
        for (CDocOb* up = this; up; up = up->GetParent()) {
            auto* c = dynamic_cast<CContainer*>(up);
            if (c && has_note_source_child(c)) throw KvException(KvException::kNoteSources, sub->engine_object(), own);
        }
    }

    // Wires.
    for (CUG* m : modules) add_engine_wires(m);

    // MIDI automation.
    hook_midi_automation();
}

// Needs the units of both ends, so it runs once the loop over the modules is done; a wire whose
// far module has no unit is passed over. Starting from output pins alone keeps a wire from being
// connected once from each end.
void CContainer::add_engine_wires(CUG* m) {
    if (!m->engine_object()) return;
    for (CPlug2* p : m->pins()) {
        if (p->GetDirection() != DR_OUT || (p->GetFlags() & IO_DOC_ONLY)) continue;
        const std::vector<CLine2*> wires = p->wires();
        for (CLine2* w : wires) {
            CPlug2* far = w->FarEnd(p);
            CUG* far_module = far ? far->owner() : nullptr;
            if (!far_module || !far_module->engine_object()) continue;
            CPlugIO2* partner = far->GetPartner();
            if (partner && partner->CountEngineConnections() == 0) continue;
            UPlug* a = m->EnginePinOf(p);
            UPlug* b = far_module->EnginePinOf(far);
            if (a && b) ug_base::connect_plugs(a, b);
        }
    }
}

void CContainer::hook_midi_automation() {
    auto* c = dynamic_cast<ug_container*>(engine_object());
    if (!c || !c->midi_automator_output()) return;
    ug_base* out = c->midi_automator_output();
    ug_base* automator = c->midi_automator();
    CUG* x = nullptr;
    if (CUG* out_doc = out->document())
        if (CPlug2* channel = out_doc->FindPlug("Channel"))
            if (CPlug2* other = channel->GetConnectedPlug())
                if (other->owner() && other->owner()->engine_object()) x = other->owner();
    // The control that picks the automator's channel answers no controller
    // in this engine; its document keeps the assignment.
    if (x)
        if (UPlug* id = x->engine_object()->find_plug_by_name("MIDI Controller ID")) id->set_value_from_text("-1");
    if (!automator) return;
    for (CUG* m : ModuleChildren()) {
        auto* gp = dynamic_cast<generic_parameter*>(m);
        ug_base* u = m->engine_object();
        // The two directions below are joined independently: a unit with a MIDI In but no MIDI Out
        // still gets the first. The channel control x is left out of both.
        if (!gp || !u || m == x || !gp->IsAutomatable()) continue;
        UPlug* hidden_out = automator->find_plug_by_name("Hidden Output");
        UPlug* midi_in = u->find_plug_by_name("MIDI In");
        UPlug* midi_out = u->find_plug_by_name("MIDI Out");
        UPlug* hidden_in = out->find_plug_by_name("Hidden Input");
        if (hidden_out && midi_in) ug_base::connect_plugs(hidden_out, midi_in);
        if (midi_out && hidden_in) ug_base::connect_plugs(midi_out, hidden_in);
    }
}

void CContainer::PrepareEngine() {
    auto* c = dynamic_cast<ug_container*>(engine_object());
    if (!c) return;
    c->finish_build();
    c->order_pass();
    c->clone_voices();
}

void CContainer::ForgetEngineObject() {
    CUG::ForgetEngineObject();
    for (CUG* m : ModuleChildren()) m->ForgetEngineObject();
}
