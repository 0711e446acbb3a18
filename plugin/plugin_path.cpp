#include "plugin/plugin_path.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

std::string plugin_library_path() {
#if defined(_WIN32)
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&plugin_library_path), &module))
        return {};
    char path[301] = {0};
    const DWORD n = GetModuleFileNameA(module, path, 300);
    if (n == 0 || n >= 300) return {};
    return std::string(path, n);
#else
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&plugin_library_path), &info) || !info.dli_fname) return {};
    return info.dli_fname;
#endif
}
