#pragma once
// One skin image: 32-bit pixels with a transparency byte, or an 8-bit grey
// map for tinting, drawn straight into the memory of the paint tile by three
// blitters (plain, gamma-correct, tinted). Images come from the patch
// document (raw pixels in old documents, PNG streams from version 94961) or
// from files (PNG, or BMP with an optional "_mask.bmp" or a transparent key
// point).
//
// 32-bit pixel: bits 0-7 blue, 8-15 green, 16-23 red, 24-31 transparency
// (0 opaque, 255 fully transparent). Grey byte: 255 minus the mean of red,
// green and blue (white 0, black 255). Rows top to bottom, no padding.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "document/archive/archive.h"

class CDC;
class GdiBitmap;
struct BitmapPixels;

// Each side of an image is at most this many pixels.
constexpr int32_t kMaxSkinImageSide = 16384;
// The document version from which images are stored as PNG streams.
constexpr int32_t kPngImageVersion = 94961;

class CSkinBitmap : public CObject {
    KV_DECLARE_SERIAL(CSkinBitmap)
public:
    explicit CSkinBitmap(const std::string& name = {}, int grey = 0);
    ~CSkinBitmap() override;

    // Load only. A damaged record (sizes that do not fit, pixels that do not
    // decode) leaves the image empty and says why in load_problem(); a record
    // cut short is an archive error.
    void Serialize(CArchive& ar) override;
    // True when loading failed; any earlier pixels are dropped first.
    bool LoadFile(const std::string& path, int32_t transparent_x, int32_t transparent_y);

    // Copy the source rectangle to the destination in the tile, clipped to
    // the image, the context's clip box and the tile. Draw and DrawGamma need
    // 32-bit pixels, DrawTinted a grey map; otherwise nothing is drawn.
    void Draw(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy);
    void DrawGamma(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy);
    // tint: a Windows colour value 0x00BBGGRR.
    void DrawTinted(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, uint32_t tint);
    // Clips against the context's clip box (all arguments adjusted in place);
    // true when nothing is left to draw.
    bool Clip(CDC& dc, int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& sx, int32_t& sy);
    // The image as a 24-bit bitmap in which every pixel that is not opaque is
    // black; made on the first call and kept. Null for an empty image.
    const GdiBitmap* GetGdiBitmap();
    // The pixel store becomes the grey map of the bitmap.
    void MakeGreyMap(const BitmapPixels& bitmap);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool is_grey() const { return grey_ == 1; }
    int grey_flag() const { return grey_; }
    bool has_pixels() const { return is_grey() ? !grey_map_.empty() : !pixels_.empty(); }
    const std::string& name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    const std::vector<uint8_t>& grey_map() const { return grey_map_; }
    // Sets 32-bit pixels directly (tests and generated images).
    void SetPixels(int32_t width, int32_t height, std::vector<uint32_t> pixels);
    // Why the last read from a document left the image empty; "" when it did not.
    const std::string& load_problem() const { return load_problem_; }

protected:
    void clear_pixels();
    void set_load_problem(const std::string& text) { load_problem_ = text; }

private:
    void read_raw_pixels(CArchive& ar);
    void read_png_stream(CArchive& ar);
    bool load_bmp(const std::string& path, int32_t tx, int32_t ty);
    // Cuts the source rectangle to the image (destination moved with it).
    bool clip_source(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& sx, int32_t& sy) const;

    int32_t height_ = 0;
    int32_t width_ = 0;
    int grey_ = 0;
    std::vector<uint32_t> pixels_;
    std::vector<uint8_t> grey_map_;
    std::string name_;
    std::unique_ptr<GdiBitmap> gdi_;
    std::string load_problem_;
};

// Clips a destination and source rectangle against a clip box in the order
// the blitters use; true when nothing is left.
bool clip_blit(const KvRect& clip, int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& sx, int32_t& sy);
