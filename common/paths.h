#pragma once
// Path pieces. Both "\" and "/" separate folders.
#include <string>

bool file_exists(const std::string& path);
std::string path_file_name(const std::string& path);
std::string path_strip_extension(const std::string& path);
std::string path_extension(const std::string& path);  // lower case, no dot
std::string path_combine(const std::string& folder, const std::string& name);
bool is_path_separator(char c);
// The path as the host file system spells it: backslashes become "/" off
// Windows, so folders built with backslashes open there too.
std::string host_path(const std::string& path);
