#include "document/module_type_resolver.h"

namespace {
ModuleTypeResolver* g_resolver = nullptr;
}

ModuleTypeResolver* module_type_resolver() { return g_resolver; }

void set_module_type_resolver(ModuleTypeResolver* resolver) { g_resolver = resolver; }

Module_Info* find_module_type(const std::string& name) { return g_resolver ? g_resolver->FindModule(name) : nullptr; }

Module_Info* find_module_type_by_legacy_id(int32_t id) {
    return g_resolver ? g_resolver->FindModule(g_resolver->NameForLegacyId(id)) : nullptr;
}
