#pragma once
// Selects a skin font category into a context for drawing text: its font,
// its colour, a transparent background and the given text alignment; Restore
// puts the four previous values back (background mode, colour, alignment,
// font). The font is held while selected.
#include <cstdint>
#include <string>

class CDC;
class FontCache;
class SkinInfo;

class ScopedSkinFont {
public:
    // A null skin uses the fallback category.
    ScopedSkinFont(SkinInfo* skin, CDC& dc, const std::string& category, uint32_t text_align);
    // Restores what Restore has not restored yet.
    ~ScopedSkinFont();
    ScopedSkinFont(const ScopedSkinFont&) = delete;
    ScopedSkinFont& operator=(const ScopedSkinFont&) = delete;

    void Restore();
    FontCache* font() const { return font_; }
    // The category's text colour (0x00BBGGRR).
    uint32_t colour() const { return colour_; }

private:
    CDC* dc_;
    FontCache* font_ = nullptr;
    void* old_font_ = nullptr;
    uint32_t old_colour_ = 0;
    uint32_t colour_ = 0;
    int old_mode_ = 0;
    uint32_t old_align_ = 0;
    bool restored_ = false;
};
