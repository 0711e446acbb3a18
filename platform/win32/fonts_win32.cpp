#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/fonts.h"
#include "platform/gdi_objects.h"

namespace {

class GdiFont : public PlatformFont {
public:
    GdiFont(HFONT font, const FontSpec& wanted) : font_(font), wanted_(wanted) { gdi_object_created(); }
    ~GdiFont() override {
        DeleteObject(font_);
        gdi_object_deleted();
    }
    void* handle() const override { return font_; }
    std::string face() const override {
        LOGFONTA lf{};
        GetObjectA(font_, sizeof lf, &lf);
        return lf.lfFaceName;
    }
    int32_t height() const override {
        LOGFONTA lf{};
        GetObjectA(font_, sizeof lf, &lf);
        return lf.lfHeight;
    }

private:
    HFONT font_;
    FontSpec wanted_;
};

int CALLBACK add_family(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM list) {
    auto* names = reinterpret_cast<std::vector<std::string>*>(list);
    const std::string name = lf->lfFaceName;
    if (!name.empty() && name[0] != '@' && std::find(names->begin(), names->end(), name) == names->end())
        names->push_back(name);
    return 1;
}

}  // namespace

std::unique_ptr<PlatformFont> PlatformFont::Create(const FontSpec& wanted) {
    LOGFONTA lf{};
    lf.lfHeight = wanted.height;
    lf.lfPitchAndFamily = wanted.pitch_and_family;
    std::strncpy(lf.lfFaceName, wanted.face.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&lf);
    if (!font) return nullptr;
    return std::make_unique<GdiFont>(font, wanted);
}

KvSize font_text_extent(void* font_handle, const std::string& text) {
    if (!font_handle) return {};
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, static_cast<HGDIOBJ>(font_handle));
    SIZE s{};
    GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return {s.cx, s.cy};
}

std::vector<std::string> installed_font_families() {
    std::vector<std::string> names;
    HDC screen = GetDC(nullptr);
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(screen, &lf, add_family, reinterpret_cast<LPARAM>(&names), 0);
    ReleaseDC(nullptr, screen);
    return names;
}
