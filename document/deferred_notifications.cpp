#include "document/deferred_notifications.h"

#include "document/message_box.h"
#include "document/notifier.h"

namespace {
thread_local deferred_notifications* t_current = nullptr;
}  // namespace

deferred_notifications* deferred_notifications::current() { return t_current; }

deferred_notifications::~deferred_notifications() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Notifier* s : sources_) s->deferral_.store(nullptr);
}

void deferred_notifications::keep(Notifiable* listener, Notifier* source, int32_t code, intptr_t arg) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sources_.insert(source).second) source->deferral_.store(this);
    for (entry& e : entries_)
        if (e.listener == listener && e.source == source && e.code == code) {
            e.arg = arg;
            return;
        }
    entries_.push_back({listener, source, code, arg});
}

void deferred_notifications::keep_message(const std::string& text, MessageIcon icon) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back({text, icon});
}

void deferred_notifications::forget(Notifier* source, Notifiable* listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.remove_if([&](const entry& e) { return e.source == source && e.listener == listener; });
}

void deferred_notifications::forget_source(Notifier* source) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.remove_if([&](const entry& e) { return e.source == source; });
    sources_.erase(source);
}

bool deferred_notifications::empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.empty() && messages_.empty();
}

void deferred_notifications::deliver() {
    for (;;) {
        entry e{};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (entries_.empty()) break;
            e = entries_.front();
            entries_.pop_front();
        }
        e.listener->OnNotify(e.source, e.code, e.arg);
    }
    std::vector<message> messages;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages.swap(messages_);
    }
    for (const message& m : messages) show_message_box(m.text, m.icon);
}

gui_deferral_scope::gui_deferral_scope(deferred_notifications* deferral) : previous_(t_current) { t_current = deferral; }

gui_deferral_scope::~gui_deferral_scope() { t_current = previous_; }
