#pragma once
// A 24-bit device-independent bitmap made from 0x00RRGGBB pixels (top-down
// rows): an HBITMAP on Windows, a copy of the pixels natively.
#include <cstdint>
#include <memory>
#include <vector>

class GdiBitmap {
public:
    // Null when the system cannot make it.
    static std::unique_ptr<GdiBitmap> Create(int32_t width, int32_t height, const std::vector<uint32_t>& rgb);
    // A bitmap resource of the library with the standard button-colour
    // mapping: black, grey 0x808080, grey 0xC0C0C0 and white become the
    // system's button text, shadow, face and highlight colours (comctl32's
    // CreateMappedBitmap on Windows; natively from the installed plug-in
    // module's resource bytes). Null when the library has no such bitmap.
    static std::unique_ptr<GdiBitmap> LoadMappedResource(int32_t id);
    virtual ~GdiBitmap() = default;
    virtual void* handle() const = 0;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The pixels as made (0x00RRGGBB, top-down).
    const std::vector<uint32_t>& pixels() const { return pixels_; }

protected:
    GdiBitmap(int32_t w, int32_t h, std::vector<uint32_t> p) : width_(w), height_(h), pixels_(std::move(p)) {}

private:
    int32_t width_, height_;
    std::vector<uint32_t> pixels_;
};
