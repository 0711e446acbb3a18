#pragma once
// Where the bytes of the plug-in's patch document come from: the library's
// own resource 165 of type "KV1", stored scrambled, or else the plain file
// beside the library with the extension ".dat". A patch library named by a
// document is read the same way, opened as data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PluginModule;

constexpr int kPatchResourceId = 165;
inline constexpr char kPatchResourceType[] = "KV1";
// The byte every visited position of a stored resource is combined with.
// The tool that stores patch resources uses the same value.
constexpr uint8_t kPatchScrambleKey = 0x5D;

// Undoes the resource scrambling in place: from the first byte, each visited
// byte s becomes s ^ key, and the walk moves on by 3 when bit 0 of s was set,
// else by 1. Skipped bytes stay as they are.
void unscramble_resource(uint8_t* bytes, size_t length);

struct PatchBytes {
    bool found = false;
    std::vector<uint8_t> bytes;  // the document, unscrambled
    std::string source;          // the data file's path; "" for a resource
    std::string error;           // the message to show when nothing was found
};

// The patch of the plug-in library at `plugin_path`: its resource when the
// module has one, else the ".dat" file with the library's path and title.
// Without either, `error` is "<title>: Can't find plugin data file.
// (<data path>)".
PatchBytes load_embedded_patch_bytes(const std::string& plugin_path, PluginModule& module);

// The patch resource of another library, by its full path; no code of that
// library runs. Not found when the library or its resource is missing.
PatchBytes read_library_patch_bytes(const std::string& library_path, PluginModule& module);

// True when a reader's file name (its last component) names a patch
// library: it ends in "dll", in any case.
bool names_patch_library(const std::string& file_name);
