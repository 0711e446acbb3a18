#pragma once
// Message boxes the document model shows (refused connections, duplicate
// module types, load problems). The plug-in's entry point installs the
// platform's boxes; without a service a message goes nowhere. Tests install
// a recorder.
#include <string>

enum class MessageIcon { none, information, exclamation };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the text with an OK button and returns when it is dismissed.
    virtual void Show(const std::string& text, MessageIcon icon) = 0;
};

// The installed service, or null. Not owned.
MessageBoxService* message_box_service();
void set_message_box_service(MessageBoxService* service);

void show_message_box(const std::string& text, MessageIcon icon = MessageIcon::none);
