#include "document/module_info.h"

#include "document/cug.h"

Module_Info::Module_Info(const std::string& name, const std::string& category, int32_t name_text_id,
                         int32_t category_text_id, DocumentFactory document_factory,
                         EngineFactory engine_factory, uint32_t flags, const std::string&, int32_t legacy_id)
    : engine_factory_(engine_factory),
      document_factory_(document_factory ? document_factory : &CUG::Create),
      flags_(flags),
      name_text_id_(name_text_id),
      category_text_id_(category_text_id),
      category_(category),
      name_(name),
      legacy_id_(legacy_id) {}

std::string Module_Info::GetDisplayName() const {
    return name_text_id_ == 0 ? name_ : module_type_string(name_text_id_);
}

std::string Module_Info::GetCategory() const {
    return category_text_id_ == 0 ? category_ : module_type_string(category_text_id_);
}

std::string module_type_string(int32_t text_id) {
    switch (text_id) {
        case 32819: return "Oscillator";
        case 32820: return "Waveform";
        case 32821: return "ADSR";
        case 32822: return "Phase Dist Osc";
        default: return {};
    }
}
