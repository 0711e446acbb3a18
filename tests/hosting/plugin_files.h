#pragma once
// The plug-in object as this test program: the patch as the ".dat" beside
// the program, and the program standing in for the plug-in library.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "platform/plugin_module.h"
#include "plugin/plugin_path.h"

// The patch as the ".dat" beside this program, removed again.
class DatFile {
public:
    explicit DatFile(const std::vector<uint8_t>& bytes) : path_(path_strip_extension(plugin_library_path()) + ".dat") {
        FILE* f = std::fopen(host_path(path_).c_str(), "wb");
        if (!f) return;
        written_ = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        written_ = std::fclose(f) == 0 && written_;
    }
    ~DatFile() { std::remove(host_path(path_).c_str()); }
    bool written() const { return written_; }

private:
    std::string path_;
    bool written_ = false;
};

// The plug-in library is this program: its file (whose time extraction
// compares with), no resources.
class ProgramAsPlugin : public PluginModule {
public:
    std::string FilePath() override { return plugin_library_path(); }
    std::optional<std::vector<uint8_t>> ResourceBytes(int, const std::string&) override { return std::nullopt; }
    std::string StringResource(int) override { return {}; }
    std::optional<std::vector<uint8_t>> LibraryResourceBytes(const std::string&, int, const std::string&) override {
        return std::nullopt;
    }
};
