#pragma once
// Message boxes the document model shows (refused connections, duplicate
// module types, load problems). The plug-in's entry point installs the
// platform's boxes; without a service a message goes nowhere. Tests install
// a recorder.
#include <string>

#include "platform/message_box_service.h"

// The installed service, or null. Not owned.
MessageBoxService* message_box_service();
void set_message_box_service(MessageBoxService* service);

// Under a gui_deferral_scope the box is shown by the GUI thread's next idle
// call.
void show_message_box(const std::string& text, MessageIcon icon = MessageIcon::none);
