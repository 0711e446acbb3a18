#pragma once
// Change notification: a notifier keeps an ordered list of listeners and
// sends each change to all of them as a code with one pointer-sized argument,
// synchronously, in registration order.
#include <atomic>
#include <cstdint>
#include <vector>

class Notifier;
class deferred_notifications;

// Notification codes.
enum NotifyCode : int32_t {
    NC_REPAINT = 4,             // null; visuals repaint
    NC_GOING_AWAY = 8,          // null; the source is being destroyed
    NC_SELECTION = 9,           // the new selected state, 0 or 1
    NC_NAME = 10,               // pointer to the new text
    NC_SCROLL_ORIGIN = 13,      // pointer to the new origin (a KvPoint)
    NC_STRUCTURE = 14,          // the object whose shape changed
    NC_CHILD_GONE = 16,         // the object being destroyed
    NC_CHILD_ADDED = 17,        // the new child
    NC_DELETED = 18,            // the object deleted by the user
    NC_DISABLED = 19,           // pointer to the disabled byte
    NC_SKIN = 20,               // null
    NC_PROGRAM = 28,            // null or a value
    NC_PARAMETER_NAME = 30,     // null; a parameter's name changed
    NC_VALUE = 31,              // 0 from an edit, 1 from automation or the engine
    NC_MIDI_CONTROLLER = 32,    // null
    NC_NRPN = 33,               // null
    NC_RECT = 35,               // the view kind, or null for pins and wires
    NC_WIRE_HIGHLIGHT = 36,     // null
    NC_CHOICES = 37,            // null
    NC_EDITABLE = 38,           // null
    NC_TABBOX_DELETED = 43,     // null; a tabbed box is being deleted
    NC_FLAG_TOGGLED = 44,       // pointer to the byte of a container flag (the spare pin hidden)
    NC_SUB_PANEL = 48,          // the sub panel whose target or scroll mode changed
    NC_BRING_TO_TOP = 51,       // the document object whose visuals are raised
};

// Codes a pin sends upstream to the module that feeds it (never through a
// notifier).
enum UpstreamCode : int32_t {
    UC_CHOICES_MAY_HAVE_CHANGED = 27,
    UC_VALUE_TEXT_CHANGED = 47,
};

inline intptr_t notify_arg(const void* p) { return reinterpret_cast<intptr_t>(p); }
template <class T>
T* notify_arg_as(intptr_t arg) {
    return reinterpret_cast<T*>(arg);
}

class Notifiable {
public:
    virtual ~Notifiable() = default;
    virtual void OnNotify(Notifier* source, int32_t code, intptr_t arg) = 0;
    // A listener of the panel (visuals, widgets), which only the GUI thread
    // may run: on another thread working under a gui_deferral_scope its
    // notifications (but code 8) are kept for the GUI thread.
    virtual bool RunsOnGuiThread() const { return false; }
};

class Notifier {
public:
    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    // Drops the list without notifying; what a deferral kept for it is
    // forgotten.
    virtual ~Notifier();

    // Appends; a listener added twice is notified twice.
    void AddListener(Notifiable* listener);
    // Removes the first entry of that listener; nothing when absent.
    void RemoveListener(Notifiable* listener);
    bool HasListener(const Notifiable* listener) const;
    // Calls every listener from the first registered to the last. Listeners
    // may remove themselves or others while the walk runs; removed ones are
    // not called. One added during the walk is reached, unless it was added
    // while the (then) last entry was being notified. Under a
    // gui_deferral_scope the panel's listeners are not called: the
    // notification is kept for them.
    void Notify(int32_t code, intptr_t arg = 0);

    int ListenerCount() const;

protected:
    // For destructors of derived notifiers.
    void DropListeners();

private:
    friend class deferred_notifications;
    void compact();

    std::vector<Notifiable*> listeners_;  // null: removed during a walk
    // The deferral that keeps notifications of this notifier, once one has.
    std::atomic<deferred_notifications*> deferral_{nullptr};
    int walking_ = 0;                      // nesting depth of running walks
    bool holes_ = false;
};

// The notifier of document objects: its destructor first tells every
// listener code 8 with a null argument.
class Notifier2 : public Notifier {
public:
    ~Notifier2() override;
};
