#include "document/message_box.h"

#include <atomic>

namespace {
// Installed once by the first instance (or a test) and read by every
// instance's threads.
std::atomic<MessageBoxService*> g_message_boxes{nullptr};
}  // namespace

MessageBoxService* message_box_service() { return g_message_boxes.load(); }

void set_message_box_service(MessageBoxService* service) { g_message_boxes.store(service); }

void show_message_box(const std::string& text, MessageIcon icon) {
    if (MessageBoxService* boxes = g_message_boxes.load()) boxes->Show(text, icon);
}
