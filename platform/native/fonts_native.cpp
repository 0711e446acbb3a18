// Natively a font is a face and a height with fixed metrics: each character
// is half the height wide (at least 1 pixel), the text as high as the font.
#include <cstdlib>

#include "platform/fonts.h"

namespace {

class NativeFont : public PlatformFont {
public:
    explicit NativeFont(const FontSpec& wanted) : wanted_(wanted) {}
    void* handle() const override { return const_cast<NativeFont*>(this); }
    std::string face() const override { return wanted_.face; }
    int32_t height() const override { return wanted_.height; }

private:
    FontSpec wanted_;
};

}  // namespace

std::unique_ptr<PlatformFont> PlatformFont::Create(const FontSpec& wanted) { return std::make_unique<NativeFont>(wanted); }

KvSize font_text_extent(void* font_handle, const std::string& text) {
    if (!font_handle) return {};
    const int32_t h = std::abs(static_cast<NativeFont*>(font_handle)->height());
    const int32_t w = h / 2 > 0 ? h / 2 : 1;
    return {w * static_cast<int32_t>(text.size()), h};
}

std::vector<std::string> installed_font_families() {
    return {"Arial", "Courier New", "System", "Tahoma", "Times New Roman"};
}
