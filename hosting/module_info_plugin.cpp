#include "hosting/module_info_plugin.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "document/message_box.h"
#include "hosting/cplugin.h"
#include "hosting/plugin_wrapper_list.h"
#include "hosting/ug_plugin.h"

namespace {

// Engine flags a library may ask for.
constexpr uint32_t kLibraryEngineFlags =
    KV_ENGINE_DISPLAY | KV_ENGINE_KEEP_WITH_VOICE | KV_ENGINE_VOICE_STOP | KV_ENGINE_NEVER_SUSPEND | KV_ENGINE_SORT_EARLY;

std::string library_text(const char* s, size_t limit = 4096) {
    if (!s) return {};
    size_t n = 0;
    while (n < limit && s[n] != '\0') ++n;
    return std::string(s, n);
}

// The definitions as the registry keeps them: no addresses of the
// describing object or of the library.
InterfaceObjectArray without_variables(const InterfaceObjectArray& defs) {
    InterfaceObjectArray out;
    out.reserve(defs.size());
    for (const InterfaceObject& d : defs)
        out.emplace_back(nullptr, d.get_name(), d.get_direction(), d.get_datatype(), d.get_default(), d.get_list(),
                         d.get_flags(), d.get_help(), nullptr);
    return out;
}

}  // namespace

Module_Info_Plugin::Module_Info_Plugin(const std::string& path, const std::string& name, const std::string& category,
                                       uint32_t flags, const std::string& text, int32_t legacy_id)
    : Module_Info(name, category, 0, 0, &CPlugin::Create, &ug_plugin::registry_create, flags, text, legacy_id),
      path_(path) {
    ModuleDllDescribe();
    FreeDll();
}

Module_Info_Plugin::~Module_Info_Plugin() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (CPlugin* d : documents_) d->ForgetModuleLibrary();
    documents_.clear();
    FreeDll();
}

bool Module_Info_Plugin::LoadDll() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (module_) return main_ != nullptr;
    std::string error;
    module_ = dynamic_libraries().Load(path_, error);
    if (!module_) {
        show_message_box("Can't load KV Plugin(" + error + "). (" + path_ + ").");
        failure_shown_ = true;
        return false;
    }
    main_ = reinterpret_cast<ModuleDllMain>(dynamic_libraries().Symbol(module_, "main"));
    if (!main_.load()) {
        show_message_box("Can't load KV Plugin. (dosn't export 'main()' function). (" + path_ + ").");
        failure_shown_ = true;
        return false;
    }
    return true;
}

bool Module_Info_Plugin::FreeDll() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!module_) return true;
    if (plugin_wrapper_list().count_bound_to(this) > 0) return false;
    dynamic_libraries().Free(module_);
    module_ = nullptr;
    main_ = nullptr;
    return true;
}

bool Module_Info_Plugin::ModuleDllBind(ug_plugin* u) {
    const ModuleDllMain entry = main_.load();
    if (!entry) return false;
    u->set_registry_entry(this);
    plugin_wrapper_list().append(u);
    ModuleDllDescriptor* d = entry(&ModuleDllHostCallback);
    if (d && (d->magic == KV_MODULE_DLL_MAGIC || d->magic == KV_MODULE_DLL_MAGIC_SWAPPED)) {
        u->set_descriptor(d);
        d->host = u;
        return true;
    }
    u->set_registry_entry(nullptr);
    plugin_wrapper_list().remove(u);
    return false;
}

ug_base* Module_Info_Plugin::CreateEngineObject() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!module_) LoadDll();
    if (!main_) return nullptr;
    auto* u = new ug_plugin();
    if (!ModuleDllBind(u)) {
        delete u;
        return nullptr;
    }
    u->set_flags(flags_ & kLibraryEngineFlags);
    return u;
}

bool Module_Info_Plugin::ModuleDllDescribe() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    retired_pins_ = std::move(pin_definitions());
    pin_definitions().clear();
    described_ = false;
    std::unique_ptr<ug_base> made(CreateEngineObject());
    auto* u = static_cast<ug_plugin*>(made.get());
    if (!u) return false;

    std::string name, id, description;
    ModuleDllInfo info{};
    u->dispatch(kvm_get_info, 0, 0, &info);
    id = library_text(info.id);
    if (!id.empty()) {
        name = library_text(info.name);
        description = library_text(info.description);
        flags_ |= static_cast<uint32_t>(info.flags);
    } else {
        // Old libraries: the name, then the id, through 100-byte texts.
        char text[101] = {0};
        u->dispatch(kvm_get_name, 0, 0, text);
        name = library_text(text, 100);
        std::memset(text, 0, sizeof text);
        u->dispatch(kvm_get_id, 0, 0, text);
        id = library_text(text, 100);
        description = id;
    }
    if (id.empty()) id = GetDisplayName();  // the file name
    // The registry keeps the entry under its first id.
    if (id_.empty()) id_ = id;
    if (!name.empty()) set_name(name);
    description_ = description;

    InterfaceObjectArray defs;
    u->declare_pins(defs);
    pin_definitions() = without_variables(defs);
    made.reset();  // closed, then deleted
    described_ = true;
    return true;
}

bool Module_Info_Plugin::Reload() {
    std::unique_lock<std::recursive_mutex> hold(lock_);
    if (!FreeDll()) {
        show_message_box("Can't reload KV Plugin(" + path_ + "): a running engine uses it.");
        return false;
    }
    if (!ModuleDllDescribe()) return false;
    const std::vector<CPlugin*> documents = documents_;
    hold.unlock();
    for (CPlugin* d : documents) d->MatchPinsToType();
    return true;
}

void Module_Info_Plugin::attach(CPlugin* document) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (std::find(documents_.begin(), documents_.end(), document) == documents_.end()) documents_.push_back(document);
}

void Module_Info_Plugin::detach(CPlugin* document) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto at = std::find(documents_.begin(), documents_.end(), document);
    if (at != documents_.end()) documents_.erase(at);
}
