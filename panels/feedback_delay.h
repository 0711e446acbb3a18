#pragma once
// The document of "Feedback Delay". Its engine image is a pair: the input
// half made through the registry like any engine object, and the output
// half that the document makes beside it. Wires from the document's
// "Audio Out" and "Delay Time Out" end at the output half. The stored form
// is the module part only.
#include "document/cug.h"

class ug_feedback_delay_out;

class CFeedbackDelay : public CUG {
    KV_DECLARE_SERIAL(CFeedbackDelay)
public:
    explicit CFeedbackDelay(Module_Info* type = nullptr) : CUG(type) {}
    static CDocOb* Create(Module_Info* type) { return new CFeedbackDelay(type); }

    // The input half; with it, the output half bound to this document and
    // linked to it. A disabled module makes neither.
    ug_base* CreateEngineObject() override;
    // The module part, then the output half joins the same voice.
    void AddToEngine(ug_container_services* engine_container, ug_base* program_owner) override;
    void ForgetEngineObject() override;

    // The output half of the present engine image (owned by the engine).
    ug_feedback_delay_out* output_half() const { return output_half_; }

private:
    ug_feedback_delay_out* output_half_ = nullptr;
};
