#include "document/patch_source.h"

#include <cctype>
#include <cstdio>

#include "common/paths.h"
#include "platform/plugin_module.h"

void unscramble_resource(uint8_t* bytes, size_t length) {
    for (size_t pos = 0; pos < length;) {
        const uint8_t stored = bytes[pos];
        bytes[pos] = static_cast<uint8_t>(stored ^ kPatchScrambleKey);
        pos += (stored & 1u) ? 3 : 1;
    }
}

namespace {
bool read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(host_path(path).c_str(), "rb");
    if (!f) return false;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

PatchBytes from_resource(std::vector<uint8_t> bytes) {
    PatchBytes patch;
    patch.found = true;
    patch.bytes = std::move(bytes);
    unscramble_resource(patch.bytes.data(), patch.bytes.size());
    return patch;
}
}  // namespace

PatchBytes load_embedded_patch_bytes(const std::string& plugin_path, PluginModule& module) {
    if (auto stored = module.ResourceBytes(kPatchResourceId, kPatchResourceType)) return from_resource(std::move(*stored));

    PatchBytes patch;
    patch.source = path_strip_extension(plugin_path) + ".dat";
    if (read_whole_file(patch.source, patch.bytes)) {
        patch.found = true;
        return patch;
    }
    patch.bytes.clear();
    const std::string title = path_strip_extension(path_file_name(plugin_path));
    patch.error = title + ": Can't find plugin data file. (" + patch.source + ")";
    return patch;
}

PatchBytes read_library_patch_bytes(const std::string& library_path, PluginModule& module) {
    if (auto stored = module.LibraryResourceBytes(library_path, kPatchResourceId, kPatchResourceType))
        return from_resource(std::move(*stored));
    return {};
}

bool names_patch_library(const std::string& file_name) {
    const std::string leaf = path_file_name(file_name);
    if (leaf.size() < 3) return false;
    std::string tail = leaf.substr(leaf.size() - 3);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == "dll";
}
