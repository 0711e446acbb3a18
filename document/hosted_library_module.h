#pragma once
// What the document side asks of a module that hosts a plug-in library
// ("VST Plugin"): choosing its library when it is inserted by name, and
// reloading it when the library's file changed.
#include <string>

class HostedLibraryModule {
public:
    virtual ~HostedLibraryModule() = default;
    // A library entry as the registry lists it ("<category>\<file>").
    virtual void SetPluginPath(const std::string& entry) = 0;
    virtual void ApplyVstWorkarounds() = 0;
    virtual void OnDllFileChanged() = 0;
};
