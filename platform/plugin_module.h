#pragma once
// What the plug-in asks of the library it lives in: its file, its own
// resources and string table, and the resources of another library read as
// data. The platform layer supplies the real one; tests install fakes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The resource type of bitmaps (RT_BITMAP) as a type name.
constexpr const char* kBitmapResourceType = "#2";

class PluginModule {
public:
    virtual ~PluginModule() = default;
    // Full path of the library file, "" when the system gives none.
    virtual std::string FilePath() = 0;
    // A copy of the library's own resource of that numeric id and type name.
    virtual std::optional<std::vector<uint8_t>> ResourceBytes(int id, const std::string& type) = 0;
    // The library's string resource, "" when it is missing.
    virtual std::string StringResource(int id) = 0;
    // A copy of a resource of the library at that full path, opened as a
    // data file: none of its code runs. None when the library or the
    // resource cannot be found.
    virtual std::optional<std::vector<uint8_t>> LibraryResourceBytes(const std::string& library_path, int id,
                                                                    const std::string& type) = 0;
};

// The installed module, else the platform's own (on Windows the library
// that holds this code; elsewhere one without file or resources).
PluginModule& plugin_module();
// Installs a module (tests); null puts the platform's back. Not owned.
void set_plugin_module(PluginModule* module);

// The platform's own module.
PluginModule& platform_plugin_module();
