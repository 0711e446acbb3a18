#pragma once
// What a thread other than the GUI thread must not do to the panel, kept
// for the GUI thread. The panel's visuals and widgets run only on the GUI
// thread (their listeners answer RunsOnGuiThread); while a thread works
// inside a gui_deferral_scope, notifiers keep the notifications for them
// here (one per listener, source and code, with its latest argument), and
// message boxes are kept as well. The GUI thread delivers them at its next
// idle call. So a host call on another thread never waits for the GUI
// thread, and the panel still shows what it did.
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/message_box_service.h"

class Notifiable;
class Notifier;

class deferred_notifications {
public:
    deferred_notifications() = default;
    // The notifiers that kept notifications here forget it.
    ~deferred_notifications();
    deferred_notifications(const deferred_notifications&) = delete;
    deferred_notifications& operator=(const deferred_notifications&) = delete;

    void keep(Notifiable* listener, Notifier* source, int32_t code, intptr_t arg);
    void keep_message(const std::string& text, MessageIcon icon);
    // A listener that leaves a notifier, and a notifier that goes away:
    // nothing kept for them is delivered.
    void forget(Notifier* source, Notifiable* listener);
    void forget_source(Notifier* source);
    // GUI thread: everything kept, in the order kept; what is forgotten
    // while the delivery runs is not delivered. Then the message boxes.
    void deliver();
    bool empty();

    // The deferral the calling thread works under, or null.
    static deferred_notifications* current();

private:
    friend class gui_deferral_scope;
    struct entry {
        Notifiable* listener;
        Notifier* source;
        int32_t code;
        intptr_t arg;
    };
    struct message {
        std::string text;
        MessageIcon icon;
    };
    std::mutex mutex_;
    std::list<entry> entries_;
    std::vector<message> messages_;
    std::unordered_set<Notifier*> sources_;  // every notifier that points here
};

// Makes the calling thread keep the panel's work in `deferral` (null: the
// thread works on the panel itself) until the scope ends.
class gui_deferral_scope {
public:
    explicit gui_deferral_scope(deferred_notifications* deferral);
    ~gui_deferral_scope();
    gui_deferral_scope(const gui_deferral_scope&) = delete;
    gui_deferral_scope& operator=(const gui_deferral_scope&) = delete;

private:
    deferred_notifications* previous_;
};
