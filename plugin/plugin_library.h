#pragma once
// The plug-in library as the application sees it: its folder and its
// string table.
#include <string>

// The folder of the plug-in library file, upper case, with its trailing
// backslash ("" when the path has no folder). Worked out once per installed
// module and kept.
std::string get_plugin_folder();

// The library's string resource, at most 99 characters; "" when missing.
std::string load_resource_string(int id);
