#pragma once
// A font category of a skin: the face, the character height in pixels and
// the colour (a Windows colour value, red in the low byte) under a name that
// widgets ask for ("control_label", "tty", ...).
#include <cstdint>
#include <string>

#include "common/geometry.h"
#include "document/archive/archive.h"

class FontCache;

class SkinFontInfo : public CObject {
    KV_DECLARE_SERIAL(SkinFontInfo)
public:
    SkinFontInfo() = default;
    SkinFontInfo(std::string category, std::string face, int32_t size, int32_t colour)
        : category(std::move(category)), face(std::move(face)), size(size), colour(colour) {}

    // Load only: category, face, size, colour.
    void Serialize(CArchive& ar) override;
    // The category's font from the process's font cache.
    FontCache* GetFont() const;
    // The cached average character width and height.
    KvSize GetAverageCharSize() const;

    // The category used when a skin lacks one: "", "System", 12, white.
    static const SkinFontInfo& Fallback();

    std::string category;
    std::string face;
    int32_t size = 0;
    int32_t colour = 0;
};
