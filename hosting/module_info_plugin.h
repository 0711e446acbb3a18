#pragma once
// The registry entry of one module library: the module type the library
// adds. Its name (the key of the registry and of stored patches) is the
// library's module id; its documents are CPlugin and its engine objects
// ug_plugin, each bound to a descriptor of its own from the library's
// "main". The entry loads the library to describe it and frees it again;
// the first engine object loads it for good (until Reload, FreeDll or the
// entry's end).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "document/module_info.h"
#include "hosting/module_dll.h"
#include "platform/dynamic_library.h"

class CPlugin;
class ug_plugin;

class Module_Info_Plugin : public Module_Info {
public:
    // Named after the file at first; then described (the library's id,
    // name, description, flags and pins) and freed again.
    Module_Info_Plugin(const std::string& path, const std::string& name, const std::string& category, uint32_t flags,
                       const std::string& text, int32_t legacy_id);
    // Frees the library; documents still of this type forget it.
    ~Module_Info_Plugin() override;

    // The module id.
    std::string GetName() override { return id_; }
    const std::string& GetId() const { return id_; }
    // Loads the library when it is not loaded; a new bound engine object
    // (its flag word the entry's engine flags), or null.
    ug_base* CreateEngineObject() override;

    // Loads the library and finds its "main"; either failure is shown
    // ("Can't load KV Plugin..."). True when "main" was found.
    bool LoadDll();
    // Frees the library unless objects of a running engine are still bound
    // to it: then it stays loaded and the answer is false.
    bool FreeDll();
    // Calls "main" for the object and binds the descriptor it answers
    // (either magic); false, without a message, for null or another magic.
    bool ModuleDllBind(ug_plugin* u);
    // Describes the library through a new engine object, which is closed
    // and deleted again. False when no engine object could be made: the
    // entry then has no pins.
    bool ModuleDllDescribe();
    // "Reload DLL": frees the library and describes it again; every document
    // of this type then takes the new pins. The module id stays. False
    // (with a message when a running engine holds the library) when it did
    // not happen.
    bool Reload();

    bool described() const { return described_; }
    // A reason the library is not usable was shown already.
    bool failure_shown() const { return failure_shown_; }
    bool is_loaded() const { return module_ != nullptr; }
    const std::string& path() const { return path_; }
    const std::string& description() const { return description_; }
    uint32_t engine_flags() const { return flags_; }

    // The documents of this type, given the new pins at a reload.
    void attach(CPlugin* document);
    void detach(CPlugin* document);

private:
    std::string id_;
    std::string path_;
    // Instances share the entry: the library is loaded, freed and described,
    // and documents attach, under this lock (engine builds and document
    // loads of several instances run on several threads). Binding a voice
    // clone on an audio thread reads `main_` only, which stays while any
    // object is bound.
    std::recursive_mutex lock_;
    library_handle module_ = nullptr;
    uint32_t flags_ = 0;
    int32_t reserved_[2] = {0, 0};
    std::atomic<ModuleDllMain> main_{nullptr};
    std::string description_;
    // The definitions before the last describe: kept until the next one.
    InterfaceObjectArray retired_pins_;
    std::vector<CPlugin*> documents_;
    bool described_ = false;
    bool failure_shown_ = false;
};
