#pragma once
// Feature adapters: a control bound to a float variable that fires an event
// feature when its value falls back to 0.5 or below (a button's release).
// Kind 0 "Direct Link" binds the control to the feature itself (no adapter);
// kind 1 "Float to Event" makes a control_mapper_event_trig.
#include <string>

#include "document/feature.h"

class control_mapper_base {
public:
    virtual ~control_mapper_base() = default;
};

enum FeatureMapperKind : int32_t { FMK_DIRECT_LINK = 0, FMK_FLOAT_TO_EVENT = 1 };

// The kind's name; false for an unknown kind.
bool control_mapper_kind_name(int32_t kind, std::string& name);
// A new adapter of that kind (null for every kind but 1).
class control_mapper_event_trig;
control_mapper_event_trig* create_control_mapper(int32_t kind);

// The float face is what the control binds to (reading it back gives 0); the
// event-trigger face is attached to the event it fires.
class control_mapper_event_trig : public control_mapper_base, public variable<float>, public event_trigger_control {
public:
    // Binds the control to the float face and this to the event. False when
    // either refuses.
    bool Attach(generic_control& control, generic_event& event);
    void Set(const float* value) override;
    // When its control leaves the float face, the adapter deletes itself.
    void Detach(generic_control* control) override;

private:
    bool above_ = false;
};
