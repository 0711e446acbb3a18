#include "document/feature.h"

#include <algorithm>

generic_feature::~generic_feature() {
    while (!controls_.empty()) {
        generic_control* c = controls_.front();
        controls_.erase(controls_.begin());
        if (c) c->FeatureGone();
    }
}

void generic_feature::Detach(generic_control* control) {
    if (walking_ > 0)
        std::replace(controls_.begin(), controls_.end(), control, static_cast<generic_control*>(nullptr));
    else
        std::erase(controls_, control);
}

int generic_feature::ControlCount() const {
    return static_cast<int>(std::count_if(controls_.begin(), controls_.end(),
                                          [](const generic_control* c) { return c != nullptr; }));
}

void generic_variable::notify_controls() {
    for_each_control([](generic_control* c) { c->OnChanged(); });
}

bool generic_event::Accepts(generic_control* control) {
    return dynamic_cast<event_trigger_control*>(control) != nullptr;
}

generic_control::~generic_control() {
    if (feature_) feature_->Detach(this);
}

bool bind_control(generic_control& control, generic_feature& feature) {
    if (!control.CanAttach(&feature)) return false;
    if (control.feature_ == &feature) return true;
    if (control.feature_) control.feature_->Detach(&control);
    control.feature_ = &feature;
    feature.AppendControl(&control);
    return true;
}

bool control_float_normalised::CanAttach(generic_feature* feature) {
    return dynamic_cast<variable<float>*>(feature) != nullptr;
}

void control_float_normalised::feature_set_float(float value) {
    if (auto* v = dynamic_cast<variable<float>*>(feature())) v->Set(&value);
}

float control_float_normalised::feature_get_float() const {
    const auto* v = dynamic_cast<variable<float>*>(feature());
    return v ? v->Get() : 0.0f;
}

bool control_text::CanAttach(generic_feature* feature) {
    return dynamic_cast<variable<std::string>*>(feature) != nullptr;
}

void control_text::feature_set_text(const std::string& text) {
    if (auto* v = dynamic_cast<variable<std::string>*>(feature())) v->Set(&text);
}

std::string control_text::feature_get_text() const {
    const auto* v = dynamic_cast<variable<std::string>*>(feature());
    return v ? v->Get() : std::string();
}

bool event_trigger_control::CanAttach(generic_feature* feature) {
    return dynamic_cast<generic_event*>(feature) != nullptr;
}

void event_trigger_control::fire() {
    if (auto* e = dynamic_cast<generic_event*>(feature())) e->Fire();
}
