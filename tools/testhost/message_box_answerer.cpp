#include "tools/testhost/message_box_answerer.h"

#include <windows.h>

#include "tools/testhost/file_dialog_answerer.h"

#include <algorithm>
#include <chrono>

namespace {

BOOL CALLBACK visit_window(HWND window, LPARAM self) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    char name[16] = {0};
    GetClassNameA(window, name, sizeof name);
    // Message boxes are dialogs without edit fields; the plug-in's own
    // dialogs (about box, program copy) have some and are left alone, and so
    // are the file dialogs.
    if (std::string(name) == "#32770" && !FindWindowExA(window, nullptr, "Edit", nullptr) &&
        !is_common_file_dialog(window))
        reinterpret_cast<MessageBoxAnswerer*>(self)->answer(window);
    return TRUE;
}

}  // namespace

MessageBoxAnswerer::MessageBoxAnswerer() : thread_([this] { run(); }) {}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    stop_.store(true);
    thread_.join();
}

std::vector<std::string> MessageBoxAnswerer::texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

void MessageBoxAnswerer::answer(void* window) {
    HWND box = static_cast<HWND>(window);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::find(answered_.begin(), answered_.end(), window) != answered_.end()) {
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return;
        }
        // The message box keeps its text in the static control 0xFFFF.
        char text[2048] = {0};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        texts_.push_back(text);
        answered_.push_back(window);
    }
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

void MessageBoxAnswerer::run() {
    while (!stop_.load()) {
        EnumWindows(&visit_window, reinterpret_cast<LPARAM>(this));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answered_.erase(std::remove_if(answered_.begin(), answered_.end(),
                                           [](void* w) { return !IsWindow(static_cast<HWND>(w)); }),
                            answered_.end());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
