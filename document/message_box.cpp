#include "document/message_box.h"

#include <atomic>

#include "document/deferred_notifications.h"

namespace {
// Installed once by the first instance (or a test) and read by every
// instance's threads.
std::atomic<MessageBoxService*> g_message_boxes{nullptr};
}  // namespace

MessageBoxService* message_box_service() { return g_message_boxes.load(); }

void set_message_box_service(MessageBoxService* service) { g_message_boxes.store(service); }

void show_message_box(const std::string& text, MessageIcon icon) {
    // A thread that may not wait on the GUI thread leaves it to the GUI
    // thread's next idle call.
    if (deferred_notifications* deferral = deferred_notifications::current()) {
        deferral->keep_message(text, icon);
        return;
    }
    if (MessageBoxService* boxes = g_message_boxes.load()) boxes->Show(text, icon);
}
