#include "hosting/module_library_loader.h"

#include "document/message_box.h"
#include "document/module_registry.h"
#include "hosting/module_info_plugin.h"

namespace {

class PluginLibraryLoader : public ModuleLibraryLoader {
public:
    Module_Info* LoadModuleLibrary(const std::string& full_path, const std::string& name, const std::string& category,
                                   uint32_t flags, int32_t legacy_id) override {
        auto* entry = new Module_Info_Plugin(full_path, name, category, flags, "", legacy_id);
        if (entry->described()) return entry;
        // A library whose "main" gave no descriptor has not said so yet.
        if (!entry->failure_shown())
            show_message_box("Can't load KV Plugin. ('main()' gave no module). (" + full_path + ").");
        delete entry;
        return nullptr;
    }
};

PluginLibraryLoader g_loader;

const bool g_installed = [] {
    GetModuleRegistry().SetModuleLibraryLoader(&g_loader);
    return true;
}();

}  // namespace

ModuleLibraryLoader& module_library_loader() { return g_loader; }
