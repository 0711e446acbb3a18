/*
 * Puts an adapter between a float control and an event. Attach links it to both, Set watches the
 * value for a fall, and Detach ends the adapter's life.
 */
#include "gui/widgets/control_mapper_event_trig.h"

bool control_mapper_kind_name(int32_t kind, std::string& name) {
    switch (kind) {
        case FMK_DIRECT_LINK: name = "Direct Link"; return true;
        case FMK_FLOAT_TO_EVENT: name = "Float to Event"; return true;
        default: return false;
    }
}

control_mapper_event_trig* create_control_mapper(int32_t kind) {
    return kind == FMK_FLOAT_TO_EVENT ? new control_mapper_event_trig : nullptr;
}

bool control_mapper_event_trig::Attach(generic_control& control, generic_event& event) {
    return bind_control(*this, event) && bind_control(control, *this);
}

void control_mapper_event_trig::Set(const float* value) {
    const bool above = *value > 0.5f;
    // The values 0.2, 0.8, 0.9, 0.5 fire once, at 0.5.
    if (above == above_) return;
    above_ = above;
    if (!above) fire();
}

void control_mapper_event_trig::Detach(generic_control* control) {
    variable<float>::Detach(control);
    // The adapter must therefore live on the heap, and a caller must not touch it after its last
    // control has left.
    if (ControlCount() == 0) delete this;
}
