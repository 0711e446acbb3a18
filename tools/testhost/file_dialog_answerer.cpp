#include "tools/testhost/file_dialog_answerer.h"

#include <windows.h>

#include <cctype>
#include <chrono>
#include <string>

namespace {

// The ids of the file-name field: the combo box of the explorer-style
// dialog, the edit field of the old one.
constexpr int kNameCombo = 0x47C;
constexpr int kNameEdit = 0x480;

struct Search {
    std::string program;  // lower case; empty: this process
    HWND found = nullptr;
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The file name of the program the process runs, in lower case.
std::string program_of(DWORD process) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!h) return {};
    char path[MAX_PATH] = {0};
    DWORD n = sizeof path;
    const bool ok = QueryFullProcessImageNameA(h, 0, path, &n) != 0;
    CloseHandle(h);
    if (!ok) return {};
    const std::string full(path, n);
    const size_t cut = full.find_last_of("\\/");
    return lower(cut == std::string::npos ? full : full.substr(cut + 1));
}

BOOL CALLBACK find_dialog(HWND window, LPARAM arg) {
    auto* search = reinterpret_cast<Search*>(arg);
    if (!IsWindowVisible(window) || !is_common_file_dialog(window)) return TRUE;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const bool wanted =
        search->program.empty() ? process == GetCurrentProcessId() : program_of(process) == search->program;
    if (!wanted) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

bool is_common_file_dialog(void* window) {
    HWND w = static_cast<HWND>(window);
    char name[16] = {0};
    GetClassNameA(w, name, sizeof name);
    return std::string(name) == "#32770" && (GetDlgItem(w, kNameCombo) || GetDlgItem(w, kNameEdit));
}

void* find_common_file_dialog(const std::string& program) {
    Search s;
    s.program = lower(program);
    EnumWindows(&find_dialog, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

void answer_common_file_dialog(void* dialog, const std::string& path) {
    HWND w = static_cast<HWND>(dialog);
    if (path.empty()) {
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    const int field = GetDlgItem(w, kNameCombo) ? kNameCombo : kNameEdit;
    SetDlgItemTextA(w, field, path.c_str());
    PostMessageA(w, WM_COMMAND, IDOK, 0);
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
        if (HWND found = static_cast<HWND>(find_common_file_dialog())) {
            answer_common_file_dialog(found, answers_[next]);
            last = found;
            answered_.store(++next);
            continue;
        }
        Sleep(10);
    }
}
