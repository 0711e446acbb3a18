#include "tools/testhost/file_dialog_answerer.h"

#include <windows.h>

#include <chrono>
#include <string>

namespace {

// The ids of the file-name field: the combo box of the explorer-style
// dialog, the edit field of the old one.
constexpr int kNameCombo = 0x47C;
constexpr int kNameEdit = 0x480;

struct Search {
    HWND found = nullptr;
};

BOOL CALLBACK find_dialog(HWND window, LPARAM arg) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || !is_common_file_dialog(window)) return TRUE;
    reinterpret_cast<Search*>(arg)->found = window;
    return FALSE;
}

}  // namespace

bool is_common_file_dialog(void* window) {
    HWND w = static_cast<HWND>(window);
    char name[16] = {0};
    GetClassNameA(w, name, sizeof name);
    return std::string(name) == "#32770" && (GetDlgItem(w, kNameCombo) || GetDlgItem(w, kNameEdit));
}

FileDialogAnswerer::FileDialogAnswerer(std::string path, int wait_milliseconds)
    : FileDialogAnswerer(std::vector<std::string>{std::move(path)}, wait_milliseconds) {}

FileDialogAnswerer::FileDialogAnswerer(std::vector<std::string> answers, int wait_milliseconds)
    : answers_(std::move(answers)), thread_([this, wait_milliseconds] { run(wait_milliseconds); }) {}

FileDialogAnswerer::~FileDialogAnswerer() {
    stop_.store(true);
    thread_.join();
}

void FileDialogAnswerer::run(int wait_milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_milliseconds);
    HWND last = nullptr;
    size_t next = 0;
    while (!stop_.load() && next < answers_.size() && std::chrono::steady_clock::now() < until) {
        if (last && IsWindow(last) && IsWindowVisible(last)) {
            Sleep(10);
            continue;
        }
        Search s;
        EnumWindows(&find_dialog, reinterpret_cast<LPARAM>(&s));
        if (s.found) {
            const std::string& answer = answers_[next];
            if (answer.empty()) {
                PostMessageA(s.found, WM_COMMAND, IDCANCEL, 0);
            } else {
                const int field = GetDlgItem(s.found, kNameCombo) ? kNameCombo : kNameEdit;
                SetDlgItemTextA(s.found, field, answer.c_str());
                PostMessageA(s.found, WM_COMMAND, IDOK, 0);
            }
            last = s.found;
            answered_.store(++next);
            continue;
        }
        Sleep(10);
    }
}
