#include "platform/message_boxes.h"

#include <windows.h>

namespace {

class Win32MessageBoxes : public MessageBoxService {
public:
    void Show(const std::string& text, MessageIcon icon) override {
        UINT style = MB_OK | MB_TASKMODAL | MB_SETFOREGROUND;
        if (icon == MessageIcon::information) style |= MB_ICONINFORMATION;
        if (icon == MessageIcon::exclamation) style |= MB_ICONEXCLAMATION;
        MessageBoxA(nullptr, text.c_str(), "Kelvortan", style);
    }
};

}  // namespace

MessageBoxService& platform_message_box_service() {
    static Win32MessageBoxes boxes;
    return boxes;
}
