// The container's programs: the current program and the program names, the
// program copy, and the programs as chunks.
#include "document/container.h"

#include <stdexcept>

#include "document/generic_parameter.h"
#include "document/patch_document.h"
#include "document/programs/program_chunk.h"

void CContainer::SetCurrentProgram(int32_t program) {
    if (program == current_program_) return;
    // Stored before the notices, because the modules' SetProgram may read the current program back
    // from here instead of using its argument, as CControl does.
    current_program_ = program;
    if (generic_parameter* p = FindParameter("Program", false)) p->notify_value_changed();
    if (generic_parameter* p = FindParameter("Program Name", false)) p->notify_value_changed();
    // Modules get the low 16 bits as a signed number while current_program_ keeps the whole: 65537
    // reaches them as 1, 65535 as -1.
    const auto low = static_cast<int32_t>(static_cast<int16_t>(program & 0xFFFF));
    for (CUG* m : ModuleChildren()) m->SetProgram(low);
    NotifyProgramChanged();
}

namespace {
size_t program_index(int32_t index, size_t count) {
    // The sign is tested first: cast to size_t, -1 would become a huge number. An empty list
    // refuses every index.
    if (index < 0 || static_cast<size_t>(index) >= count) throw std::invalid_argument("program index out of range");
    return static_cast<size_t>(index);
}
}  // namespace

void CContainer::SetProgramName(int32_t index, const std::string& text) {
    program_names_[program_index(index, program_names_.size())] = text;
    if (index == current_program_) {
        if (generic_parameter* p = FindParameter("Program", false)) p->notify_value_changed();
        if (generic_parameter* p = FindParameter("Program Name", false)) p->notify_value_changed();
    }
}

std::string CContainer::GetProgramName(int32_t index) { return program_names_[program_index(index, program_names_.size())]; }

void CContainer::SetCurrentProgramName(const std::string& text) {
    program_names_[program_index(current_program_, program_names_.size())] = text;
    NotifyProgramChanged();
}

std::string CContainer::GetCurrentProgramName() { return GetProgramName(current_program_); }

void CContainer::CopyProgram(int32_t start, int32_t end) { CopyPrograms(*this, start, end); }

std::vector<generic_parameter*> CContainer::GetProgramParameters() {
    std::vector<generic_parameter*> out;
    for (CDocOb* c : children_)
        if (auto* p = dynamic_cast<generic_parameter*>(c)) out.push_back(p);
    return out;
}

int32_t CContainer::GetUniqueId() {
    auto* doc = dynamic_cast<CKelvortanDocBase*>(GetDocument());
    return doc ? doc->GetUniqueId() : 0;
}

int32_t CContainer::GetChunk(void** out, bool one_program) {
    // The bytes live in chunk_, so the pointer given out holds only until the next call replaces
    // them. A null out still yields the size.
    chunk_ = MakeProgramChunk(*this, one_program);
    if (out) *out = chunk_.empty() ? nullptr : chunk_.data();
    return static_cast<int32_t>(chunk_.size());
}

int32_t CContainer::SetChunk(const void* block, int32_t byte_count, bool one_program) {
    if (!block || byte_count <= 0) return 0;
    return LoadProgramChunk(*this, block, static_cast<size_t>(byte_count), one_program) ? 1 : 0;
}

// Called by the parent's SetCurrentProgram. With the controls on, this container takes over the
// parent's program and passes it to its own modules; with them off the change stops here.
void CContainer::SetProgram(int32_t program) {
    if (ShowControlsOn()) SetCurrentProgram(static_cast<int16_t>(program & 0xFFFF));
}
