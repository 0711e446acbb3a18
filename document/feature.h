#pragma once
// Features: observable variables and events of a document object that panel
// controls attach to, sharing one value without text. A feature keeps the
// list of its attached controls; a control knows its feature.
#include <cstdint>
#include <string>
#include <vector>

class generic_control;

class generic_feature {
public:
    generic_feature() = default;
    generic_feature(const generic_feature&) = delete;
    generic_feature& operator=(const generic_feature&) = delete;
    // Takes the controls off from the front; each is told FeatureGone.
    virtual ~generic_feature();
    // Removes every entry of that control.
    virtual void Detach(generic_control* control);

    // Called by the binder: appends the control.
    void AppendControl(generic_control* control) { controls_.push_back(control); }
    int ControlCount() const;

protected:
    // Calls fn on every attached control in list order; controls may detach
    // (themselves or others) while the walk runs.
    template <class Fn>
    void for_each_control(Fn fn);

private:
    std::vector<generic_control*> controls_;  // null: detached during a walk
    int walking_ = 0;
};

class generic_variable : public generic_feature {
public:
    // Calls OnChanged on every attached control.
    virtual void notify_controls();
};

// A value feature (bool, int16_t, float; variable2 holds a string).
template <class T>
class variable : public generic_variable {
public:
    // Equal values change nothing; a new value is stored and announced.
    virtual void Set(const T* value) {
        if (*value == value_) return;
        value_ = *value;
        notify_controls();
    }
    void Set(const T& value) { Set(&value); }
    const T& Get() const { return value_; }

private:
    T value_{};
};

class variable2 : public variable<std::string> {};

class generic_event : public generic_feature {
public:
    virtual void Fire() {}
    // True for event trigger controls.
    virtual bool Accepts(generic_control* control);
};

class generic_control {
public:
    generic_control() = default;
    generic_control(const generic_control&) = delete;
    generic_control& operator=(const generic_control&) = delete;
    // Detaches from its feature.
    virtual ~generic_control();
    virtual bool CanAttach(generic_feature* feature) = 0;
    // The feature is going away: forget it.
    virtual void FeatureGone() { feature_ = nullptr; }
    virtual void OnChanged() {}

    generic_feature* feature() const { return feature_; }

private:
    friend bool bind_control(generic_control& control, generic_feature& feature);
    generic_feature* feature_ = nullptr;
};

// Attaches the control to the feature when CanAttach accepts it (leaving any
// feature it was attached to before). Returns whether it is attached.
bool bind_control(generic_control& control, generic_feature& feature);

class control_float_normalised : public generic_control {
public:
    bool CanAttach(generic_feature* feature) override;
    // Nothing when unattached.
    void feature_set_float(float value);
    // 0 when unattached.
    float feature_get_float() const;
};

class control_text : public generic_control {
public:
    bool CanAttach(generic_feature* feature) override;
    void feature_set_text(const std::string& text);
    std::string feature_get_text() const;
};

class event_trigger_control : public generic_control {
public:
    bool CanAttach(generic_feature* feature) override;
    // Fires the attached event.
    void fire();
};

template <class Fn>
void generic_feature::for_each_control(Fn fn) {
    ++walking_;
    for (size_t i = 0; i < controls_.size(); ++i)
        if (generic_control* c = controls_[i]) fn(c);
    if (--walking_ == 0) std::erase(controls_, nullptr);
}
