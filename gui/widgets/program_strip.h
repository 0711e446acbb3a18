#pragma once
// The program strip drawn on the box of a module that keeps programs: the
// module paints it (its program number and name, the EDIT button, the
// program-menu triangle) and answers its clicks. Each strip window owns the
// interface it draws through.
#include <memory>

#include "gui/owner_drawn.h"

class CUG_with_patches;

class program_strip final : public hasOwnerDrawn {
public:
    explicit program_strip(CUG_with_patches& module);
    void LButtonDown(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void Paint(CWnd* window, CDC& dc) override;
    KvSize GetSize() override;

private:
    CUG_with_patches& module_;
};

namespace program_strip_detail {
// Constructed before the window, destroyed after it.
struct holder {
    std::unique_ptr<program_strip> strip;
};
}  // namespace program_strip_detail

class program_strip_window final : private program_strip_detail::holder, public CMyOwnerDrawn {
public:
    explicit program_strip_window(CUG_with_patches& module);
    // A new strip window added to the box as an owned child.
    static CVisualOb* AddTo(CUG_with_patches& module, CVisualOb& box);
};
