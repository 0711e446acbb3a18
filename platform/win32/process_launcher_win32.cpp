#include <windows.h>

#include <vector>

#include "platform/process_launcher.h"

namespace {
class Win32Launcher : public ProcessLauncher {
public:
    bool Launch(const std::string& command_line, const std::string& folder) override {
        // CreateProcess may write into the command line.
        std::vector<char> line(command_line.begin(), command_line.end());
        line.push_back('\0');
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        const BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                       folder.empty() ? nullptr : folder.c_str(), &si, &pi);
        if (!ok) return false;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return true;
    }
};
}  // namespace

ProcessLauncher& platform_process_launcher() {
    static Win32Launcher launcher;
    return launcher;
}
