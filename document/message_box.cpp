#include "document/message_box.h"

namespace {
MessageBoxService* g_message_boxes = nullptr;
}

MessageBoxService* message_box_service() { return g_message_boxes; }

void set_message_box_service(MessageBoxService* service) { g_message_boxes = service; }

void show_message_box(const std::string& text, MessageIcon icon) {
    if (g_message_boxes) g_message_boxes->Show(text, icon);
}
