// Run-time libraries through dlopen; folders may be written with
// backslashes.
#include <dlfcn.h>

#include "common/paths.h"
#include "platform/dynamic_library.h"

namespace {

class NativeLibraries : public DynamicLibraries {
public:
    library_handle Load(const std::string& path, std::string& error) override {
        void* handle = dlopen(host_path(path).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = why ? why : "the library cannot be loaded";
        }
        return handle;
    }
    library_function Symbol(library_handle library, const char* name) override {
        if (!library) return nullptr;
        void* address = dlsym(library, name);
        return reinterpret_cast<library_function>(address);
    }
    void Free(library_handle library) override {
        if (library) dlclose(library);
    }
    bool IsLoaded(const std::string& path) override {
        void* handle = dlopen(host_path(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }
};

}  // namespace

DynamicLibraries& platform_dynamic_libraries() {
    // Never destroyed: registry entries free their libraries at program exit.
    static NativeLibraries* libraries = new NativeLibraries();
    return *libraries;
}
