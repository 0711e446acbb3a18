#pragma once
// Libraries loaded at run time by path: the module libraries of the
// hosting layer. The platform layer supplies the real loader
// (LoadLibraryA, GetProcAddress and FreeLibrary on Windows; dlopen
// elsewhere); tests may install their own.
#include <string>

using library_handle = void*;
using library_function = void (*)();

class DynamicLibraries {
public:
    virtual ~DynamicLibraries() = default;
    // The library's handle (each successful load counts once), or null with
    // the system's reason in `error`.
    virtual library_handle Load(const std::string& path, std::string& error) = 0;
    // An exported function by name, or null.
    virtual library_function Symbol(library_handle library, const char* name) = 0;
    // Gives back one load.
    virtual void Free(library_handle library) = 0;
    // Whether the library of this path is loaded in the process now (its
    // load count unchanged).
    virtual bool IsLoaded(const std::string& path) = 0;
};

// The installed loader, else the platform's own.
DynamicLibraries& dynamic_libraries();
// Installs a loader (tests); null puts the platform's back. Not owned.
void set_dynamic_libraries(DynamicLibraries* libraries);

DynamicLibraries& platform_dynamic_libraries();
