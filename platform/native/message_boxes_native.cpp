#include "platform/message_boxes.h"

#include <cstdio>

namespace {

class StderrMessageBoxes : public MessageBoxService {
public:
    void Show(const std::string& text, MessageIcon) override {
        std::fprintf(stderr, "Kelvortan: %s\n", text.c_str());
    }
};

}  // namespace

MessageBoxService& platform_message_box_service() {
    static StderrMessageBoxes boxes;
    return boxes;
}
