#pragma once
// "Patch Copy": copies the current program of a program-keeping module over
// a range of its programs, never over the current program itself. The
// dialog is modeless and owned by the editor's view window: it ends when
// the editor closes (ModelessDialogs::CloseOwnedBy) or when its module goes.
#include <cstdint>
#include <utility>
#include <vector>

#include "document/notifier.h"
#include "platform/dialog.h"

class CUG_with_patches;

// The copies for a range typed as program numbers counted from 1: each pair
// is (first, last) counted from 0 for CopyProgram, in order. The current
// program is left out.
std::vector<std::pair<int32_t, int32_t>> plan_patch_copy(int32_t current, int32_t from, int32_t to);

class dlg_patch_mgr : public CDialog, public Notifiable {
public:
    static constexpr int32_t kTemplate = 147;
    static constexpr int32_t kCopyButton = 1036;
    static constexpr int32_t kFromEdit = 1034;
    static constexpr int32_t kToEdit = 1035;
    static constexpr int32_t kFromSpin = 1029;
    static constexpr int32_t kToSpin = 1030;

    dlg_patch_mgr(CUG_with_patches* module, void* parent_window);
    ~dlg_patch_mgr() override;

    bool OnInitDialog() override;
    bool OnCommand(uint32_t id, uint32_t code) override;
    void OnNotify(Notifier* source, int32_t code, intptr_t arg) override;
    bool RunsOnGuiThread() const override { return true; }

    CUG_with_patches* module() const { return module_; }
    int32_t from() const { return from_; }
    int32_t to() const { return to_; }

private:
    void forget_module();
    void copy();

    CUG_with_patches* module_;
    int32_t from_ = 1;
    int32_t to_ = 1;
};
