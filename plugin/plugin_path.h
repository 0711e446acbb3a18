#pragma once
// The file name of the library this code was loaded from (the plug-in DLL,
// or the program in a native build); empty when the system gives none.
#include <string>

std::string plugin_library_path();
