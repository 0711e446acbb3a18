/*
 * Makes the platform font for a face and size and measures it once at construction. A generic
 * family name is first swapped for a real face with its own pitch-and-family value; other names
 * pass through unchanged with 0.
 */
#include "gui/skins/font_cache.h"

FontSpec FontCache::spec_for(const std::string& face, int32_t size) {
    struct Generic {
        const char* name;
        const char* face;
        uint8_t family;
    };
    static const Generic generics[] = {
        {"serif", "Times New Roman", 16}, {"sans-serif", "Arial", 32}, {"cursive", "Zapf-Chancery", 64},
        {"fantasy", "Western", 80},       {"monospace", "Courier New", 48},
    };
    FontSpec wanted{face, -size, 0};
    for (const Generic& g : generics)
        if (face == g.name) {
            wanted.face = g.face;
            wanted.pitch_and_family = g.family;
        }
    return wanted;
}

FontCache::FontCache(const std::string& face, int32_t size) : face_(face), size_(size) {
    font_ = PlatformFont::Create(spec_for(face, size));
    // A refused font leaves the average size at zero.
    if (!font_) return;
    const KvSize eight = font_text_extent(font_->handle(), "8");
    const KvSize em = font_text_extent(font_->handle(), "M");
    // Integer halves: widths 7 and 10 average to 8.
    average_ = {(eight.cx + em.cx) / 2, (eight.cy + em.cy) / 2};
}
