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
    : path_(std::move(path)), thread_([this, wait_milliseconds] { run(wait_milliseconds); }) {}

FileDialogAnswerer::~FileDialogAnswerer() {
    stop_.store(true);
    thread_.join();
}

void FileDialogAnswerer::run(int wait_milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_milliseconds);
    while (!stop_.load() && std::chrono::steady_clock::now() < until) {
        Search s;
        EnumWindows(&find_dialog, reinterpret_cast<LPARAM>(&s));
        if (s.found) {
            const int field = GetDlgItem(s.found, kNameCombo) ? kNameCombo : kNameEdit;
            SetDlgItemTextA(s.found, field, path_.c_str());
            PostMessageA(s.found, WM_COMMAND, IDOK, 0);
            answered_.store(true);
            return;
        }
        Sleep(10);
    }
}
