/*
 * Keeps a module's caption in step with the module by listening to its notifications. Selection
 * changes the colours, while the disabled and flag notices switch label marks that decide which
 * icon is painted. Opening reads the selection once, since notifications report only later
 * changes. The module pointer is cleared when the module goes away, so destruction does not touch
 * it.
 */
#include "gui/module_title.h"

#include <algorithm>

#include "document/cug.h"
#include "gui/title_icons.h"
#include "platform/system_colours.h"

CUGWndTitle::CUGWndTitle(CUG* module) : CMyTextLabel(std::string(), {}, false), module_(module) {
    SetFlags(VF_FILL_WIDTH, true);
    if (module_) module_->AddListener(this);
}

CUGWndTitle::~CUGWndTitle() {
    Close();
    if (module_) module_->RemoveListener(this);
}

void CUGWndTitle::SetIconMark(bool on) {
    set_label_flag(LF_ICON_MARK, on);
    InvalidateAll();
}

int32_t CUGWndTitle::ShownIcon() const {
    // The first mark wins over the second, and both hide the title's own icon.
    if (label_flags() & LF_ICON_MARK) return kMarkIcon;
    if (label_flags() & LF_SECOND_MARK) return kSecondMarkIcon;
    return icon_id_;
}

void CUGWndTitle::show_selection(bool selected) {
    // Other views keep their label colours whatever the selection.
    if (GetViewId() != VIEW_STRUCTURE) return;
    SetTextColor(system_colour(selected ? KV_COLOR_CAPTIONTEXT : KV_COLOR_INACTIVECAPTIONTEXT));
    SetBackColor(system_colour(selected ? KV_COLOR_ACTIVECAPTION : KV_COLOR_INACTIVECAPTION));
}

void CUGWndTitle::Notify(Notifier* source, int32_t code, intptr_t arg) {
    const bool from_module = module_ && source == static_cast<Notifier*>(module_);
    if (from_module && code == NC_GOING_AWAY) {
        module_ = nullptr;
        return;
    }
    switch (code) {
        case NC_SELECTION:
            show_selection(arg != 0);
            return;
        case NC_DISABLED:
        case NC_FLAG_TOGGLED: {
            // Here arg points to a byte, and null counts as off; for a selection, arg is the value
            // itself.
            const bool on = arg && *notify_arg_as<uint8_t>(arg) != 0;
            set_label_flag(code == NC_DISABLED ? LF_ICON_MARK : LF_SECOND_MARK, on);
            InvalidateAll();
            return;
        }
        default: CMyTextLabel::Notify(source, code, arg); return;
    }
}

void CUGWndTitle::Open() {
    CMyTextLabel::Open();
    if (module_) show_selection(module_->IsSelected());
}

KvSize CUGWndTitle::GetPreferredSize() {
    KvSize s = CMyTextLabel::GetPreferredSize();
    // Keeps a title with an empty name at least 6 pixels wide; the room for an icon is added on
    // top.
    s.cx = std::max(s.cx, 6);
    if (icon_id_ != 0 || (label_flags() & LF_ICON_MARK)) s.cx += small_icon_size();
    return s;
}

void CUGWndTitle::DrawSelf(CDC& dc) {
    CMyTextLabel::DrawSelf(dc);
    const int32_t id = ShownIcon();
    if (id == 0) return;
    const int32_t size = small_icon_size();
    CVisualOb* parent = GetParent();
    // The icon sits at the right edge of the box, not of the text: in a parent 100 wide, a
    // 16-pixel icon starts at x 84. Without a parent the title's own width is used.
    const int32_t width = parent ? parent->GetClientRect().Width() : GetClientRect().Width();
    draw_title_icon(dc, id, width - size, 0, size);
}
