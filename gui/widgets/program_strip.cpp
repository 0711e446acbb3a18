/*
 * Forwards painting, clicks and the size query of a strip to its module, keeping only a reference,
 * so the module must outlive the strip.
 */
#include "gui/widgets/program_strip.h"

#include "document/cug_with_patches.h"

program_strip::program_strip(CUG_with_patches& module) : hasOwnerDrawn(&module), module_(module) {}

void program_strip::LButtonDown(CWnd* window, uint32_t, int32_t x, int32_t y) {
    module_.OnProgramListClick(window, {x, y});
}

void program_strip::Paint(CWnd* window, CDC& dc) { module_.PaintProgramList(window, dc); }

KvSize program_strip::GetSize() { return module_.GetStripSize(); }

// The holder is the first base, so the strip already exists when CMyOwnerDrawn receives its
// pointer.
program_strip_window::program_strip_window(CUG_with_patches& module)
    : holder{std::make_unique<program_strip>(module)}, CMyOwnerDrawn(strip.get()) {}

CVisualOb* program_strip_window::AddTo(CUG_with_patches& module, CVisualOb& box) {
    auto* window = new program_strip_window(module);
    box.AddOwnedChild(window);
    window->listen_to_owner();
    return window;
}
