/*
 * Looks up the category's font, holds it, and swaps it and the text settings into the context,
 * keeping each previous value for Restore.
 */
#include "gui/skins/scoped_skin_font.h"

#include "gui/skins/font_cache.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"
#include "platform/dc.h"

ScopedSkinFont::ScopedSkinFont(SkinInfo* skin, CDC& dc, const std::string& category, uint32_t text_align) : dc_(&dc) {
    const SkinFontInfo& info = skin ? skin->GetFontInfo(category) : SkinFontInfo::Fallback();
    font_ = SkinManager::For(skin).GetFont(info);
    // Held before it is selected, so the cache cannot evict a font the context is using.
    font_->AddRef();
    old_font_ = dc.SelectFont(font_->handle());
    old_align_ = dc.SetTextAlign(text_align);
    colour_ = static_cast<uint32_t>(info.colour);
    old_colour_ = dc.SetTextColor(colour_);
    old_mode_ = dc.SetBkMode(KV_TRANSPARENT);
}

ScopedSkinFont::~ScopedSkinFont() { Restore(); }

void ScopedSkinFont::Restore() {
    // The destructor calls this again after an explicit Restore; the second call must do nothing.
    if (restored_) return;
    restored_ = true;
    dc_->SetBkMode(old_mode_);
    dc_->SetTextColor(old_colour_);
    dc_->SetTextAlign(old_align_);
    dc_->SelectFont(old_font_);
    // Released only after the old font is back in the context.
    font_->Release();
}
