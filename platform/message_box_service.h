#pragma once
// The message-box seam: what shows a text with an OK button. The platform
// implements it; the document model shows its messages through the installed
// one; tests install a recorder.
#include <string>

enum class MessageIcon { none, information, exclamation };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the text with an OK button and returns when it is dismissed.
    virtual void Show(const std::string& text, MessageIcon icon) = 0;
};
