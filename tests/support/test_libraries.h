#pragma once
// The module libraries the tests build (tests/hosting/libraries), found in
// "module_libraries" beside the running program, and a module-library
// folder that holds copies of them for as long as it lives.
#include <cstdint>
#include <string>
#include <vector>

class Module_Info;
class ModuleRegistry;

inline constexpr const char* kGainLibrary = "test_gain.kvp";
inline constexpr const char* kGainSecondBuild = "test_gain_second.kvp";
inline constexpr const char* kReloadGainLibrary = "test_reload_gain.kvp";
inline constexpr const char* kReloadGainSecondBuild = "test_reload_gain_second.kvp";
inline constexpr const char* kEmbeddedGainLibrary = "test_embedded_gain.kvp";
inline constexpr const char* kEmbeddedGainSecondBuild = "test_embedded_gain_second.kvp";
inline constexpr const char* kGateLibrary = "test_midi_gate.kvp";
inline constexpr const char* kProbeLibrary = "test_probe.kvp";
inline constexpr const char* kNoMainLibrary = "test_no_main.kvp";

// The built library's full path.
std::string test_library_path(const std::string& file_name);
std::vector<uint8_t> test_library_bytes(const std::string& file_name);
// Adds the built library to a registry (by default the process's; nothing
// when its path was added before); its registry entry, or null.
Module_Info* register_test_library(const std::string& file_name, const std::string& module_id);
Module_Info* register_test_library(ModuleRegistry& registry, const std::string& file_name,
                                   const std::string& module_id);

// The folder where the running program's plug-in extracts the libraries
// its patch carries (named after the program, beside it): made when
// missing, emptied of the copies again at the end (and removed, with what
// was extracted into it, when it was made here).
class LibraryFolder {
public:
    LibraryFolder();
    ~LibraryFolder();
    LibraryFolder(const LibraryFolder&) = delete;
    LibraryFolder& operator=(const LibraryFolder&) = delete;

    // Copies a built library in under a name (by default its own).
    void add(const std::string& file_name, const std::string& as = {});
    // Replaces a copy with another build as a compiler would: the old
    // file is moved aside (a loaded library keeps running from it), the
    // new one written under the name.
    void replace(const std::string& as, const std::string& file_name);
    // Full path of a file in the folder.
    std::string path(const std::string& name) const;
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    bool made_ = false;
    std::vector<std::string> files_;
};

// The folder a plug-in at this program's place uses for module libraries.
std::string program_library_folder();
