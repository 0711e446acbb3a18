// Run-time libraries through LoadLibraryA. A library that cannot be loaded
// gives the system's text for the error instead of a system error box.
#include <windows.h>

#include "platform/dynamic_library.h"

namespace {

std::string system_text(DWORD code) {
    char text[512] = {0};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                   text, sizeof text, nullptr);
    std::string message(text, n);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) message = "error " + std::to_string(code);
    return message;
}

class Win32Libraries : public DynamicLibraries {
public:
    library_handle Load(const std::string& path, std::string& error) override {
        DWORD old_mode = 0;
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
        HMODULE module = LoadLibraryA(path.c_str());
        const DWORD code = module ? 0 : GetLastError();
        SetThreadErrorMode(old_mode, nullptr);
        if (!module) error = system_text(code);
        return reinterpret_cast<library_handle>(module);
    }
    library_function Symbol(library_handle library, const char* name) override {
        FARPROC proc = GetProcAddress(static_cast<HMODULE>(library), name);
        return reinterpret_cast<library_function>(reinterpret_cast<void*>(proc));
    }
    void Free(library_handle library) override {
        if (library) FreeLibrary(static_cast<HMODULE>(library));
    }
    bool IsLoaded(const std::string& path) override { return GetModuleHandleA(path.c_str()) != nullptr; }
};

}  // namespace

DynamicLibraries& platform_dynamic_libraries() {
    // Never destroyed: registry entries free their libraries at program exit.
    static Win32Libraries* libraries = new Win32Libraries();
    return *libraries;
}
