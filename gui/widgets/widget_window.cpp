/*
 * Gives a visual its system window and the font for it. The font and the character size both come
 * from the same skin category, so a size computed from one fits text drawn with the other.
 */
#include "gui/widgets/widget_window.h"

#include "gui/skins/font_cache.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_info.h"
#include "gui/wnd_ob.h"
#include "platform/wnd.h"

namespace {
constexpr const char* kCategory = "control_edit";

// A visual without a skin gets the fallback font information, so callers always have a category to
// ask.
const SkinFontInfo& category_of(CVisualOb& visual) {
    SkinInfo* skin = visual.GetSkin();
    return skin ? skin->GetFontInfo(kCategory) : SkinFontInfo::Fallback();
}
}  // namespace

void* control_edit_font(CVisualOb& visual) {
    FontCache* font = category_of(visual).GetFont();
    return font ? font->handle() : nullptr;
}

KvSize control_edit_char_size(CVisualOb& visual) { return category_of(visual).GetAverageCharSize(); }

bool create_widget_window(CWnd& window, CWndOb& visual, const char* class_name, uint32_t style, uintptr_t id,
                          int32_t extra_height) {
    // An existing window counts as success and is left as it is; neither its place nor its font is
    // updated.
    if (window.IsWindow()) return true;
    CWndOb* ancestor = visual.GetParentWndOb();
    CWnd* parent = ancestor ? ancestor->window() : nullptr;
    if (!parent) return false;
    KvRect r = visual.GetRectInWindow();
    r.bottom += extra_height;
    if (!window.CreateEx(0, class_name, "", style, r, parent->GetSafeHwnd(), id)) return false;
    // The window draws with the font as long as it lives: the cache must
    // not drop it meanwhile.
    FontCache* font = category_of(visual).GetFont();
    visual.HoldWindowFont(font);
    window.SetFont(font ? font->handle() : nullptr);
    return true;
}
