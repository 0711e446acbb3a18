/*
 * Takes the place of the message box service for as long as the object lives, so a test can read
 * what was shown; each box adds one text and one icon at the same position.
 */
#pragma once
// What the module-library tests share: recorded message boxes with their
// icons.
#include <string>
#include <vector>

#include "document/message_box.h"

class RecordedBoxes : public MessageBoxService {
public:
    RecordedBoxes() : previous_(message_box_service()) { set_message_box_service(this); }
    ~RecordedBoxes() override { set_message_box_service(previous_); }
    void Show(const std::string& text, MessageIcon icon) override {
        texts.push_back(text);
        icons.push_back(icon);
    }
    void clear() {
        texts.clear();
        icons.clear();
    }
    std::vector<std::string> texts;
    std::vector<MessageIcon> icons;

private:
    MessageBoxService* previous_;
};
