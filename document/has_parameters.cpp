#include "document/has_parameters.h"

generic_parameter* HasParameters::FindParameter(const std::string& name, bool per_program) {
    std::unique_ptr<ParameterIterator> it(IterateParameters());
    if (!it) return nullptr;
    for (it->First(); !it->IsDone(); it->Next()) {
        generic_parameter* p = it->Current();
        if (p && p->GetName() == name && p->IsPerProgram() == per_program) return p;
    }
    return nullptr;
}
