// Answers the file dialogs of a program beside it on the desktop, for a
// host that cannot answer its plug-in's dialogs itself:
//   kv_file_dialog_answerer <program.exe> <path> <stop file> [seconds]
// Every common file dialog of the processes running that program gets the
// path (made full from this program's current folder) and OK, one dialog
// at a time, until the stop file exists or the seconds (default 120) have
// passed. It prints a line for each dialog it answered, then their count;
// exit 1 when it stopped for the time.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/testhost/file_dialog_answerer.h"

namespace {

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string full_path(const std::string& path) {
    char full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return n > 0 && n < sizeof full ? std::string(full) : path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::printf("usage: kv_file_dialog_answerer <program.exe> <path> <stop file> [seconds]\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string answer = full_path(argv[2]);
    const std::string stop = argv[3];
    const int seconds = argc == 5 ? std::atoi(argv[4]) : 120;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    HWND last = nullptr;
    int answered = 0;
    bool stopped = false;
    while (!(stopped = exists(stop)) && std::chrono::steady_clock::now() < until) {
        // The dialog answered last closes before the next is looked for.
        if (last && IsWindow(last) && IsWindowVisible(last)) {
            Sleep(10);
            continue;
        }
        last = static_cast<HWND>(find_common_file_dialog(program));
        if (!last) {
            Sleep(10);
            continue;
        }
        char title[256] = {};
        GetWindowTextA(last, title, sizeof title);
        answer_common_file_dialog(last, answer);
        std::printf("file dialog %d answered: \"%s\"\n", ++answered, title);
        std::fflush(stdout);
    }
    std::printf("file dialogs answered: %d\n", answered);
    if (!stopped) std::printf("stopped after %d s without the stop file\n", seconds);
    return stopped ? 0 : 1;
}
