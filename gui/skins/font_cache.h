#pragma once
// One font of the process-wide font cache: made for a face and a size (the
// five generic family names map to real faces), measured once. Fonts are
// counted: whoever keeps using a font beyond the call that got it holds a
// reference, and the cache evicts only fonts nobody holds.
#include <memory>
#include <string>

#include "common/geometry.h"
#include "platform/fonts.h"

class FontCache {
public:
    FontCache(const std::string& face, int32_t size);

    const std::string& face() const { return face_; }
    int32_t size() const { return size_; }
    // The handle a context selects; null when the system refused the font.
    void* handle() const { return font_ ? font_->handle() : nullptr; }
    const PlatformFont* font() const { return font_.get(); }
    // The average of the extents of "8" and "M".
    KvSize average_char_size() const { return average_; }

    void AddRef() { ++holders_; }
    void Release() {
        if (holders_ > 0) --holders_;
    }
    bool held() const { return holders_ > 0; }

    // The face and pitch-and-family a face name is made with.
    static FontSpec spec_for(const std::string& face, int32_t size);

private:
    std::string face_;
    int32_t size_;
    std::unique_ptr<PlatformFont> font_;
    KvSize average_{};
    int holders_ = 0;
};
