#pragma once
// Feature variables of module documents that tell their owner which of
// them changed (after their controls heard of it).
#include <functional>
#include <utility>

#include "document/feature.h"

template <class T>
class watched_variable : public variable<T> {
public:
    using callback = std::function<void(generic_variable*)>;
    explicit watched_variable(callback on_change = {}) : on_change_(std::move(on_change)) {}
    void set_callback(callback on_change) { on_change_ = std::move(on_change); }
    void notify_controls() override {
        variable<T>::notify_controls();
        if (on_change_) on_change_(this);
    }

private:
    callback on_change_;
};
