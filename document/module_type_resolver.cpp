#include "document/module_type_resolver.h"

#include "document/module_registry.h"

namespace {
ModuleTypeResolver* g_resolver = nullptr;
}

ModuleTypeResolver* module_type_resolver() { return g_resolver ? g_resolver : &GetModuleRegistry(); }

void set_module_type_resolver(ModuleTypeResolver* resolver) { g_resolver = resolver; }

Module_Info* find_module_type(const std::string& name) { return module_type_resolver()->FindModule(name); }

Module_Info* find_module_type_by_legacy_id(int32_t id) {
    ModuleTypeResolver* r = module_type_resolver();
    return r->FindModule(r->NameForLegacyId(id));
}
