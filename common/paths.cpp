#include "common/paths.h"

#include <cctype>
#include <cstdio>

bool is_path_separator(char c) { return c == '\\' || c == '/'; }

namespace {
// Index just after the last separator (0 when there is none).
size_t name_start(const std::string& path) {
    const size_t p = path.find_last_of("\\/");
    return p == std::string::npos ? 0 : p + 1;
}

// Index of the extension dot inside the file-name part, or npos.
size_t extension_dot(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name_start(path)) return std::string::npos;
    return dot;
}
}  // namespace

bool file_exists(const std::string& path) {
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string path_file_name(const std::string& path) { return path.substr(name_start(path)); }

std::string path_strip_extension(const std::string& path) {
    const size_t dot = extension_dot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string path_extension(const std::string& path) {
    const size_t dot = extension_dot(path);
    if (dot == std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string path_combine(const std::string& folder, const std::string& name) {
    // Join in the folder's own style; a folder without separators gets the
    // platform's.
#ifdef _WIN32
    char sep = '\\';
#else
    char sep = '/';
#endif
    if (folder.find('\\') != std::string::npos) sep = '\\';
    else if (folder.find('/') != std::string::npos) sep = '/';
    std::string out = folder;
    if (out.empty() || !is_path_separator(out.back())) out += sep;
    const size_t skip = (!name.empty() && is_path_separator(name[0])) ? 1 : 0;
    return out + name.substr(skip);
}

std::string host_path(const std::string& path) {
#ifdef _WIN32
    return path;
#else
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
#endif
}
