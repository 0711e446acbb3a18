#pragma once
// Features and controls bound to their owning object: events and variables
// that call a member operation of the owner, and relays that link two
// features both ways.
#include <functional>
#include <string>
#include <type_traits>

#include "document/feature.h"

// An event that calls a member operation of its owner when fired ("Reload
// DLL" and the like).
class feature_event_cug : public generic_event {
public:
    template <class Owner>
    feature_event_cug(Owner* owner, void (Owner::*operation)()) : call_([owner, operation] { (owner->*operation)(); }) {}
    void Fire() override { call_(); }

private:
    std::function<void()> call_;
};

// A variable that, after telling its controls, calls a member operation of
// its owning document object, so a widget setting it reaches the object.
template <class T>
class variable_addin : public variable<T> {
public:
    template <class Owner>
    variable_addin(Owner* owner, void (Owner::*operation)()) : call_([owner, operation] { (owner->*operation)(); }) {}
    void notify_controls() override {
        variable<T>::notify_controls();
        call_();
    }

private:
    std::function<void()> call_;
};

// A normalised float control that calls a member operation of its owner when
// its feature changes.
class control_addin : public control_float_normalised {
public:
    template <class Owner>
    control_addin(Owner* owner, void (Owner::*operation)()) : call_([owner, operation] { (owner->*operation)(); }) {}
    void OnChanged() override { call_(); }

private:
    std::function<void()> call_;
};

// A variable with a control of its own that attaches to a second feature:
// a change of either side is written into the other. Equal values stop the
// echo. Instances: float (through a normalised control) and string.
template <class T>
class control_relay : public variable<T> {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, std::string>);
    using LinkBase = std::conditional_t<std::is_same_v<T, float>, control_float_normalised, control_text>;

    class Link final : public LinkBase {
    public:
        explicit Link(control_relay* relay) : relay_(relay) {}
        void OnChanged() override {
            const T v = read();
            relay_->Set(&v);
        }
        T read() const {
            if constexpr (std::is_same_v<T, float>)
                return this->feature_get_float();
            else
                return this->feature_get_text();
        }
        void write(const T& v) {
            if constexpr (std::is_same_v<T, float>)
                this->feature_set_float(v);
            else
                this->feature_set_text(v);
        }

    private:
        control_relay* relay_;
    };

public:
    control_relay() : link_(this) {}
    // The control to bind to the second feature.
    generic_control& link() { return link_; }

    void notify_controls() override {
        variable<T>::notify_controls();
        link_.write(this->Get());
    }

private:
    Link link_;
};
