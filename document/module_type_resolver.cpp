#include "document/module_type_resolver.h"

#include "document/module_registry.h"

#include <atomic>

namespace {
// A test's resolver; documents on every thread read it.
std::atomic<ModuleTypeResolver*> g_resolver{nullptr};
}  // namespace

ModuleTypeResolver* module_type_resolver() {
    ModuleTypeResolver* r = g_resolver.load();
    return r ? r : &GetModuleRegistry();
}

void set_module_type_resolver(ModuleTypeResolver* resolver) { g_resolver.store(resolver); }

Module_Info* find_module_type(const std::string& name) { return module_type_resolver()->FindModule(name); }

Module_Info* find_module_type_by_legacy_id(int32_t id) {
    ModuleTypeResolver* r = module_type_resolver();
    return r->FindModule(r->NameForLegacyId(id));
}
