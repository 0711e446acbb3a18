#pragma once
// Test-side writer of skins: the skin block of a patch document (skins with
// their images and font categories), image records by file version (raw
// pixels below 94961, PNG streams from it), and the image files of a skin
// folder (PNG, 24-bit BMP, masks, descriptions).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "tools/writers/archive_builder.h"

struct SkinImageFields {
    std::string name = "knob";
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xTTRRGGBB, rows top to bottom
    // Description.
    int32_t segment_count = 5;
    int32_t response = 0;
    int32_t range_end = 50;
    int32_t range_start = 0;
    KvRect handle{0, 0, 10, 10};
    int32_t frame_width = 10, frame_height = 10;
    int32_t last_frame = -1;
    int32_t type = 1;
    // Damage: the stored size fields instead of the picture's, the raw pixel
    // count instead of width x height, the PNG stream instead of the encoded
    // picture, the stream's stored size instead of its own.
    std::optional<int32_t> stored_width, stored_height, raw_count;
    std::optional<std::vector<uint8_t>> png_stream;
    std::optional<int32_t> png_size;
};

struct SkinFontFields {
    std::string category, face;
    int32_t size = 12;
    int32_t colour = 0;
};

struct SkinFields {
    SkinFields(std::string name = "default", std::vector<SkinImageFields> images = {},
               std::vector<SkinFontFields> fonts = {})
        : name(std::move(name)), images(std::move(images)), fonts(std::move(fonts)) {}
    std::string name;
    std::vector<SkinImageFields> images;
    std::vector<SkinFontFields> fonts;
};

class SkinManager;

// A skin manager of its own for a test, installed as the process's for the
// test's lifetime.
class ScopedSkinManager {
public:
    ScopedSkinManager();
    ~ScopedSkinManager();
    ScopedSkinManager(const ScopedSkinManager&) = delete;
    ScopedSkinManager& operator=(const ScopedSkinManager&) = delete;
    SkinManager& manager() { return *manager_; }
    // Reads a skin block of these skins into the manager.
    void Read(const std::vector<SkinFields>& skins, int32_t version = 94994);

private:
    std::unique_ptr<SkinManager> manager_;
};

// A patterned test picture (opaque, half and fully transparent pixels), one
// frame.
SkinImageFields make_test_image(const std::string& name, int32_t width, int32_t height, uint32_t seed = 1);

// A "default" skin holding only a quiet 32 x 32 "background" (opaque greys),
// so that a patch's panel has its background without skin files.
SkinFields plain_panel_skin();

// The skin of an out-of-memory finding of the archive fuzz target:
// "default" with one image, "knob", whose PNG stream has an IDAT chunk
// claiming 2 GB.
SkinFields oversized_png_skin();
// The text the skin reader shows for it.
extern const char* const kOversizedPngMessage;

// The count, then each skin record.
void write_skin_block(ArchiveBuilder& b, const std::vector<SkinFields>& skins);
void write_skin_record(ArchiveBuilder& b, const SkinFields& skin);
// One CAnimBitmap object (tag and fields).
void write_anim_bitmap(ArchiveBuilder& b, const SkinImageFields& image);

// PNG with an alpha channel (alpha = 255 - transparency).
std::vector<uint8_t> encode_png(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);
// 24-bit BMP of the colours (the transparency byte is dropped).
std::vector<uint8_t> encode_bmp(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
