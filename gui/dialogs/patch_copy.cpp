#include "gui/dialogs/patch_copy.h"

#include "common/conversions.h"
#include "document/cug_with_patches.h"
#include "document/generic_parameter.h"
#include "gui/dialogs/dialog_fields.h"

std::vector<std::pair<int32_t, int32_t>> plan_patch_copy(int32_t current, int32_t from, int32_t to) {
    int32_t first = from - 1, last = to - 1;
    if (last < first) std::swap(first, last);
    const int32_t c = current;
    if (first == c) ++first;
    if (last == c) --last;
    std::vector<std::pair<int32_t, int32_t>> out;
    if (first < c && c < last) {
        out.push_back({first, c - 1});
        first = c + 1;
    }
    if (first <= last) out.push_back({first, last});
    return out;
}

dlg_patch_mgr::dlg_patch_mgr(CUG_with_patches* module, void* parent_window)
    : CDialog(kTemplate, parent_window), module_(module) {
    if (module_) module_->AddListener(this);
}

dlg_patch_mgr::~dlg_patch_mgr() {
    forget_module();
    DestroyWindow();
}

void dlg_patch_mgr::forget_module() {
    if (module_) module_->RemoveListener(this);
    module_ = nullptr;
}

bool dlg_patch_mgr::OnInitDialog() {
    int32_t program = module_ ? module_->GetCurrentProgram() : 0;
    if (module_)
        if (generic_parameter* p = module_->FindParameter("Program", false)) program = text_to_int(p->GetValueText(), 10);
    from_ = program + 2;
    to_ = from_;
    SetUpDownRange(kFromSpin, 1, 128);
    SetUpDownRange(kToSpin, 1, 128);
    write_int_field(*this, kFromEdit, from_);
    write_int_field(*this, kToEdit, to_);
    return true;
}

bool dlg_patch_mgr::OnCommand(uint32_t id, uint32_t code) {
    if (id != kCopyButton || code != KV_BN_CLICKED) return false;
    copy();
    return true;
}

void dlg_patch_mgr::copy() {
    if (!read_int_field(*this, kFromEdit, 1, 128, from_) || !read_int_field(*this, kToEdit, 1, 128, to_)) return;
    if (module_) {
        CUG_with_patches* module = module_;
        const auto plan = plan_patch_copy(module->GetCurrentProgram(), from_, to_);
        module->TransferPrograms(false, [&] {
            for (const auto& [first, last] : plan) module->CopyProgram(first, last);
        });
    }
    EndDialog(0);
}

void dlg_patch_mgr::OnNotify(Notifier* source, int32_t code, intptr_t) {
    if (source != module_ || (code != NC_GOING_AWAY && code != NC_DELETED)) return;
    forget_module();
    DestroyWindow();
}
