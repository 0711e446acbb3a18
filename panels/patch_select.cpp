#include "panels/patch_select.h"

#include "document/container.h"
#include "document/control.h"
#include "document/load_version.h"
#include "document/module_type_resolver.h"
#include "engine/ug_patch_sel.h"

KV_IMPLEMENT_SERIAL(Ctl_PatchSel, CUG, 1, false)

namespace {

constexpr int32_t kModulePartVersion = 50;

// The control document old files stored a "Patch Select" as: one integer.
// The reader keeps at most that one value of whatever count the file gives.
class LegacyPatchSelControl : public CControl {
public:
    LegacyPatchSelControl() {
        set_table_size(1);
        SetDatatype(DT_ENUM);
    }

protected:
    bool ValidatesTypeWhileReading() const override { return false; }
};

}  // namespace

Ctl_PatchSel::Ctl_PatchSel(Module_Info* type) : CUG(type) {}

Ctl_PatchSel::~Ctl_PatchSel() {
    auto* parent = dynamic_cast<CContainer*>(GetParent());
    if (parent && !parent->IsClosing()) parent->SetCurrentProgram(0);
}

void Ctl_PatchSel::Serialize(CArchive& ar) {
    if (get_load_version() >= kModulePartVersion) {
        CUG::Serialize(ar);
        return;
    }
    SetType(find_module_type("Patch Select"));
    legacy_ = std::make_unique<LegacyPatchSelControl>();
    legacy_->Serialize(ar);
}

ug_base* Ctl_PatchSel::CreateEngineObject() {
    ug_base* u = CUG::CreateEngineObject();
    auto* unit = dynamic_cast<ug_patch_sel*>(u);
    auto* parent = dynamic_cast<CContainer*>(GetParent());
    if (unit && parent) {
        unit_program_ = static_cast<uint16_t>(parent->GetCurrentProgram());
        programs_posted_ = 0;
        unit->set_program(unit_program_);
    }
    return u;
}

void Ctl_PatchSel::SetProgram(int32_t program) {
    auto* unit = dynamic_cast<ug_patch_sel*>(engine_object());
    if (!unit || unit_program_ == static_cast<uint16_t>(program)) return;
    unit_program_ = static_cast<uint16_t>(program);
    const auto sent = static_cast<uint16_t>(programs_posted_ + 1);
    if (unit->post_gui_message(ug_patch_sel::kProgramSet, ug_patch_sel::program_set_value(unit_program_, sent)))
        programs_posted_ = sent;
}

void Ctl_PatchSel::Refresh() {
    auto* unit = dynamic_cast<ug_patch_sel*>(engine_object());
    auto* parent = dynamic_cast<CContainer*>(GetParent());
    if (!unit || !parent) return;
    const ug_patch_sel::taken_program taken = unit->taken();
    // The refresh was asked for before the unit took the container's later
    // program: that program stands.
    if (taken.document_programs != programs_posted_) return;
    const uint16_t program = taken.program;
    if (program >= kProgramLimit) return;
    // The unit has sent this program already.
    unit_program_ = program;
    parent->SetCurrentProgram(program);
}
