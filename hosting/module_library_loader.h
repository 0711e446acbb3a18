#pragma once
// The registry's loader of module libraries ("kvp" files): one
// Module_Info_Plugin per library that describes itself, else one message
// saying why not. The process's registry gets it when the program (or the
// plug-in library) is loaded; other registries may use it too.
class ModuleLibraryLoader;

ModuleLibraryLoader& module_library_loader();
