#include "panels/feedback_delay.h"

#include "engine/container_services.h"
#include "modules/dsp/ug_feedback_delay.h"

KV_IMPLEMENT_SERIAL(CFeedbackDelay, CUG, 1, false)

ug_base* CFeedbackDelay::CreateEngineObject() {
    output_half_ = nullptr;
    ug_base* u = CUG::CreateEngineObject();
    if (auto* in = dynamic_cast<ug_feedback_delay*>(u)) {
        auto* out = new ug_feedback_delay_out();
        out->setup_from_document(this);
        link_feedback_delay(in, out);
        output_half_ = out;
    }
    return u;
}

void CFeedbackDelay::AddToEngine(ug_container_services* engine_container, ug_base* program_owner) {
    CUG::AddToEngine(engine_container, program_owner);
    if (!output_half_ || !engine_object()) return;
    engine_container->add_unit_generator(output_half_);
}

void CFeedbackDelay::ForgetEngineObject() {
    CUG::ForgetEngineObject();
    output_half_ = nullptr;
}
