#include "document/notifier.h"

#include <algorithm>

#include "document/deferred_notifications.h"

Notifier::~Notifier() {
    if (deferred_notifications* d = deferral_.load()) d->forget_source(this);
}

void Notifier::AddListener(Notifiable* listener) {
    if (listeners_.size() == listeners_.capacity()) listeners_.reserve(listeners_.size() + 10);
    listeners_.push_back(listener);
}

void Notifier::RemoveListener(Notifiable* listener) {
    if (!listener) return;
    if (deferred_notifications* d = deferral_.load()) d->forget(this, listener);
    const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    if (walking_ > 0) {
        // A running walk indexes the list: leave a hole, close it afterwards.
        *it = nullptr;
        holes_ = true;
    } else {
        listeners_.erase(it);
    }
}

bool Notifier::HasListener(const Notifiable* listener) const {
    return listener && std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

int Notifier::ListenerCount() const {
    return static_cast<int>(std::count_if(listeners_.begin(), listeners_.end(),
                                          [](const Notifiable* l) { return l != nullptr; }));
}

void Notifier::Notify(int32_t code, intptr_t arg) {
    deferred_notifications* const deferral = code != NC_GOING_AWAY ? deferred_notifications::current() : nullptr;
    ++walking_;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        Notifiable* l = listeners_[i];
        if (!l) continue;
        // Whether this is the last entry is decided before the call, so a
        // listener appended by the last one is left for the next walk.
        bool last = true;
        for (size_t j = i + 1; j < listeners_.size(); ++j)
            if (listeners_[j]) {
                last = false;
                break;
            }
        if (deferral && l->RunsOnGuiThread())
            deferral->keep(l, this, code, arg);
        else
            l->OnNotify(this, code, arg);
        if (last) break;
    }
    if (--walking_ == 0 && holes_) compact();
}

void Notifier::compact() {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
    holes_ = false;
}

void Notifier::DropListeners() {
    listeners_.clear();
    holes_ = false;
}

Notifier2::~Notifier2() {
    Notify(NC_GOING_AWAY, 0);
    DropListeners();
}
