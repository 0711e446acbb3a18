#pragma once
// The document of "MIDI Automator". Its engine image is a pair: the
// automator made through the registry like any engine object, and the
// hidden "MIDI Automator Output" made beside it, bound to this document and
// sending on the automator's channel. Wires from the document's "MIDI Out"
// end at the output's ring. The container of the pair routes incoming
// controllers through the automator and reports its controls' changes
// through the output. The stored form is the module part only.
#include "document/cug.h"

class ug_midi_automator_out;

class CMidiAutomator : public CUG {
    KV_DECLARE_SERIAL(CMidiAutomator)
public:
    explicit CMidiAutomator(Module_Info* type = nullptr) : CUG(type) {}
    static CDocOb* Create(Module_Info* type) { return new CMidiAutomator(type); }

    // The automator; with it, the output. A disabled module makes neither.
    ug_base* CreateEngineObject() override;
    // The module part; then the output joins the same voice, and the
    // program owner's container keeps both as its automator pair. Nothing
    // more when this build made no output.
    void AddToEngine(ug_container_services* engine_container, ug_base* program_owner) override;
    void ForgetEngineObject() override;

    // The output of the present engine image (owned by the engine).
    ug_midi_automator_out* output_unit() const { return output_; }

private:
    ug_midi_automator_out* output_ = nullptr;
};
