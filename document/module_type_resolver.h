#pragma once
// How document objects find module types while they are read: by type name
// and by the legacy number old files store. The process-wide module registry
// answers unless another resolver is installed (tests install their own).
#include <cstdint>
#include <string>

class Module_Info;

class ModuleTypeResolver {
public:
    virtual ~ModuleTypeResolver() = default;
    // The type of that exact name (old "BI<n>" names included), or null.
    virtual Module_Info* FindModule(const std::string& name) = 0;
    // The type name that a legacy number stands for, or the empty text.
    virtual std::string NameForLegacyId(int32_t id) = 0;
};

// The installed resolver, else the module registry. Not owned.
ModuleTypeResolver* module_type_resolver();
void set_module_type_resolver(ModuleTypeResolver* resolver);

// Shorthands.
Module_Info* find_module_type(const std::string& name);
Module_Info* find_module_type_by_legacy_id(int32_t id);
