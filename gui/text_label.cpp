/*
 * Keeps one line of text with its colours and alignment bits and draws it in the font of a skin
 * category. Changes of text, colour and alignment are stored and followed by InvalidateAll; a
 * watched parameter and a name notification both end in SetText. Opening replaces the placeholder
 * colour, and drawing measures the text, asks TextX where it starts and writes it at the top of
 * the client area.
 */
#include "gui/text_label.h"

#include "gui/skins/font_cache.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"
#include "platform/dc.h"
#include "platform/fonts.h"

KvSize skin_text_extent(SkinInfo* skin, const std::string& category, const std::string& text) {
    // A null skin falls back to the built-in font info; when no font can be had, the result is a
    // default KvSize, so callers must cope with it.
    const SkinFontInfo& info = skin ? skin->GetFontInfo(category) : SkinFontInfo::Fallback();
    FontCache* font = SkinManager::For(skin).GetFont(info);
    return font ? font_text_extent(font->handle(), text) : KvSize{};
}

CMyTextLabel::CMyTextLabel(const std::string& text, const KvRect& rect, bool transparent) : text_(text) {
    if (transparent) label_flags_ |= LF_TRANSPARENT;
    SetFlags(VF_HIT_CHILDREN_MENU_UP | VF_FILL_WIDTH, true);
    CPaintObject::SetRect(rect);
}

CMyTextLabel::~CMyTextLabel() { Close(); }

void CMyTextLabel::set_label_flag(int32_t flag, bool on) {
    if (on)
        label_flags_ |= flag;
    else
        label_flags_ &= ~flag;
}

void CMyTextLabel::SetText(const std::string& text) {
    text_ = text;
    InvalidateAll();
}

void CMyTextLabel::SetTextColor(uint32_t colour) {
    text_colour_ = colour;
    InvalidateAll();
}

void CMyTextLabel::SetBackColor(uint32_t colour) {
    back_colour_ = colour;
    InvalidateAll();
}

void CMyTextLabel::SetTransparent(bool on) {
    set_label_flag(LF_TRANSPARENT, on);
    InvalidateAll();
}

void CMyTextLabel::SetCentred(bool on) {
    set_label_flag(LF_CENTRED, on);
    InvalidateAll();
}

void CMyTextLabel::SetRightAligned(bool on) {
    set_label_flag(LF_RIGHT, on);
    InvalidateAll();
}

void CMyTextLabel::OnValueChanged() {
    if (generic_parameter* p = GetParameter()) SetText(p->GetDisplayText());
}

void CMyTextLabel::Notify(Notifier* source, int32_t code, intptr_t arg) {
    CPaintObject::Notify(source, code, arg);
    // For this code arg carries a pointer to a std::string, so it may be read as one only after
    // the code has been checked.
    if (code == NC_NAME && arg) SetText(*notify_arg_as<std::string>(arg));
}

void CMyTextLabel::Open() {
    // The test is by value: a label given 0xFFFFFF on purpose also takes the category's colour.
    // Once replaced, the colour no longer follows a later change of category.
    if (text_colour_ == kCategoryColour) {
        SkinInfo* skin = GetSkin();
        const SkinFontInfo& info = skin ? skin->GetFontInfo(category_) : SkinFontInfo::Fallback();
        text_colour_ = static_cast<uint32_t>(info.colour);
    }
    CPaintObject::Open();
}

KvSize CMyTextLabel::GetPreferredSize() { return skin_text_extent(GetSkin(), category_, text_.empty() ? " " : text_); }

// Centring wins when both alignment bits are set. With a client width of 100, a text 40 wide
// starts at 30 centred and at 60 right-aligned; a centred text 160 wide starts at -30 and loses
// both ends.
int32_t CMyTextLabel::TextX(int32_t client_width, int32_t text_width) const {
    if (label_flags_ & LF_CENTRED) return (client_width - text_width) / 2;
    if (label_flags_ & LF_RIGHT) return client_width - text_width;
    return 0;
}

void CMyTextLabel::DrawSelf(CDC& dc) {
    ScopedSkinFont font(GetSkin(), dc, category_, 0);
    const uint32_t old_back = dc.SetBkColor(back_colour_);
    dc.SetTextColor(text_colour_);
    const KvRect c = GetClientRect();
    if (label_flags_ & LF_TRANSPARENT) {
        dc.SetBkMode(KV_TRANSPARENT);
    } else {
        // The whole client area is filled because opaque text paints a background behind its own
        // characters only.
        dc.FillSolidRect(c, back_colour_);
        dc.SetBkMode(KV_OPAQUE);
    }
    const int32_t width = dc.GetTextExtent(text_).cx;
    dc.TextAt(TextX(c.Width(), width), 0, text_);
    dc.SetBkColor(old_back);
    font.Restore();
}
