#pragma once
// Fonts of the platform: made from a face, a character height and a pitch
// and family value, measured on a screen context. On Windows these are GDI
// fonts; natively a font has fixed metrics (each character half its height
// wide, height the size), so layouts can be checked.
#include <memory>
#include <string>
#include <vector>

#include "common/geometry.h"

struct FontSpec {
    std::string face;
    int32_t height = 0;            // negative: character height in pixels
    uint8_t pitch_and_family = 0;  // 16 roman, 32 swiss, 48 modern, 64 script, 80 decorative
};

class PlatformFont {
public:
    // Null when the system refuses the font.
    static std::unique_ptr<PlatformFont> Create(const FontSpec& wanted);
    virtual ~PlatformFont() = default;
    // The handle a context selects (an HFONT on Windows).
    virtual void* handle() const = 0;
    // The face and height the system made it with.
    virtual std::string face() const = 0;
    virtual int32_t height() const = 0;
};

// The size of the text in that font on the screen; 0 x 0 without a font.
KvSize font_text_extent(void* font_handle, const std::string& text);

// The names of the installed font families, one per family, spelled as the
// system spells them.
std::vector<std::string> installed_font_families();
