/*
 * Holds a skin image either as colour pixels with transparency or as a grey map, and draws it into
 * paint tiles. Pixels arrive from an archive record, a PNG or BMP file, or a caller's vector, and
 * each route first drops the old ones. The draw methods trim the rectangle to the image and then
 * to the tile's clip, and blend row by row. Draw and DrawGamma work on colour images, DrawTinted
 * on grey maps. The GDI copy is derived from the pixels on request and kept until they are
 * cleared.
 */
#include "gui/skins/skin_bitmap.h"

#include <algorithm>
#include <cstdio>

#include "common/paths.h"
#include "document/load_version.h"
#include "gui/paint_tile_access.h"
#include "gui/skins/gamma_tables.h"
#include "gui/skins/png_reader.h"
#include "platform/bitmap_file.h"
#include "platform/dc.h"
#include "platform/gdi_bitmap.h"
#include "platform/system_colours.h"

KV_IMPLEMENT_SERIAL(CSkinBitmap, CObject, 1, false)

namespace {

bool valid_side(int32_t v) { return v > 0 && v <= kMaxSkinImageSide; }

// Reads and drops n bytes of the archive in pieces.
void skip_bytes(CArchive& ar, uint64_t n) {
    // A fixed buffer keeps memory use independent of n: 10000 bytes go as 4096, 4096 and 1808.
    uint8_t buffer[4096];
    while (n > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, sizeof buffer));
        ar.ReadRaw(buffer, piece);
        n -= piece;
    }
}

}  // namespace

CSkinBitmap::CSkinBitmap(const std::string& name, int grey) : grey_(grey), name_(name) {}

CSkinBitmap::~CSkinBitmap() = default;

// The GDI copy goes too, since it was built from these pixels. The width and height are left for
// the caller to set.
void CSkinBitmap::clear_pixels() {
    pixels_.clear();
    grey_map_.clear();
    gdi_.reset();
}

void CSkinBitmap::SetPixels(int32_t width, int32_t height, std::vector<uint32_t> pixels) {
    clear_pixels();
    // A side out of range or a pixel count other than width times height leaves an empty 0 by 0
    // image.
    if (!valid_side(width) || !valid_side(height) ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        width_ = height_ = 0;
        return;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
}

// ---- stored records ------------------------------------------------------------------------

void CSkinBitmap::Serialize(CArchive& ar) {
    // Image records can only be read; storing throws.
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    clear_pixels();
    load_problem_.clear();
    // The height comes before the width in the record.
    height_ = ar.ReadInt();
    width_ = ar.ReadInt();
    name_ = ar.ReadString();
    if (get_load_version() < kPngImageVersion)
        read_raw_pixels(ar);
    else
        read_png_stream(ar);
    // A refused picture reports 0 by 0 instead of its stored size.
    if (!has_pixels()) width_ = height_ = 0;
}

void CSkinBitmap::read_raw_pixels(CArchive& ar) {
    const int32_t n = ar.ReadInt();
    ar.ReadInt();  // not used
    const bool sizes_ok = valid_side(width_) && valid_side(height_);
    // With a bad side the expected count is -1, which no positive n equals, so the record takes
    // the mismatch path below.
    const int64_t expected = sizes_ok ? static_cast<int64_t>(width_) * height_ : -1;
    if (n <= 0) {
        // An image stored as 0 by 0 without pixels is a valid empty one and is not reported.
        if (!(width_ == 0 && height_ == 0 && n == 0)) load_problem_ = "its stored size does not match its pixels";
        return;
    }
    const uint64_t bytes = static_cast<uint64_t>(n) * 4u;
    // Must stay ahead of the allocation below, whose size comes from the stored count.
    ar.RequireBytes(bytes);
    if (n != expected) {
        // The pixels are still consumed, so the archive stands at the field after this record.
        skip_bytes(ar, bytes);
        load_problem_ = "its stored size does not match its pixels";
        return;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (ar.ReadRaw(raw.data(), raw.size()) != raw.size()) throw_archive_error(CArchiveException::endOfFile);
    pixels_.resize(static_cast<size_t>(n));
    // The low byte comes first: 10 20 30 00 in hexadecimal becomes 0x00302010. The fourth byte is
    // the transparency.
    for (size_t i = 0; i < pixels_.size(); ++i)
        pixels_[i] = raw[4 * i] | (raw[4 * i + 1] << 8) | (raw[4 * i + 2] << 16) |
                     (static_cast<uint32_t>(raw[4 * i + 3]) << 24);
}

void CSkinBitmap::read_png_stream(CArchive& ar) {
    const int32_t m = ar.ReadInt();
    if (m <= 0) {
        load_problem_ = "its stored picture is empty";
        return;
    }
    ar.RequireBytes(static_cast<uint64_t>(m));
    std::vector<uint8_t> stream(static_cast<size_t>(m));
    if (ar.ReadRaw(stream.data(), stream.size()) != stream.size()) throw_archive_error(CArchiveException::endOfFile);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;
    // The whole stream has been consumed by now, so an unreadable picture does not disturb the
    // fields after it.
    if (!PngReadMemory(stream.data(), stream.size(), w, h, px)) {
        load_problem_ = "its stored picture is not a readable PNG image";
        return;
    }
    // The decoded size replaces the stored one, so the size and the pixel count agree.
    width_ = w;
    height_ = h;
    pixels_ = std::move(px);
}

// ---- files -----------------------------------------------------------------------------------

bool CSkinBitmap::LoadFile(const std::string& path, int32_t tx, int32_t ty) {
    clear_pixels();
    width_ = height_ = 0;
    if (!file_exists(host_path(path))) return true;
    // A PNG brings its own transparency; the key point and the mask file matter only for bitmaps.
    if (path_extension(path) == "png") {
        int32_t w = 0, h = 0;
        std::vector<uint32_t> px;
        if (!PngReadFile(path, w, h, px)) return true;
        width_ = w;
        height_ = h;
        pixels_ = std::move(px);
        return false;
    }
    // load_bmp returns true on success, this method true on failure.
    return !load_bmp(path, tx, ty);
}

bool CSkinBitmap::load_bmp(const std::string& path, int32_t tx, int32_t ty) {
    BitmapPixels mask;
    // For "knob.bmp" the mask is "knob_mask.bmp".
    const std::string mask_path = path_strip_extension(path) + "_mask.bmp";
    const bool has_mask = file_exists(host_path(mask_path)) && load_bitmap_file(host_path(mask_path), mask);
    BitmapPixels image;
    if (!load_bitmap_file(host_path(path), image)) return false;
    // A grey image keeps only its grey map; mask and key point are not applied.
    if (is_grey()) {
        MakeGreyMap(image);
        return true;
    }
    width_ = image.width;
    height_ = image.height;
    pixels_.assign(image.pixels.size(), 0);
    // The pixel at (tx, ty) names the transparent colour, but only without a mask and with the
    // point inside the image; -1, -1 turns the key off.
    const bool key = !has_mask && tx >= 0 && ty >= 0 && tx < width_ && ty < height_;
    const uint32_t key_colour = key ? image.at(tx, ty) : 0;
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) {
            const uint32_t c = image.at(x, y);
            uint32_t& out = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
            if (has_mask) {
                // Outside a smaller mask the image is opaque.
                const bool inside = x < mask.width && y < mask.height;
                // The mask's red channel is the transparency: white (255) hides the pixel, black
                // (0) keeps it opaque.
                const uint32_t t = inside ? (mask.at(x, y) >> 16) & 0xFF : 0;
                out = c | (t << 24);
            } else if (key && c == key_colour) {
                out = 0xFF000000u;
            } else {
                out = c;
            }
        }
    return true;
}

void CSkinBitmap::MakeGreyMap(const BitmapPixels& bitmap) {
    clear_pixels();
    width_ = bitmap.width;
    height_ = bitmap.height;
    // Negative sides count as 0 here, so they cannot wrap to a huge size.
    const size_t n = static_cast<size_t>(std::max(width_, 0)) * static_cast<size_t>(std::max(height_, 0));
    if (n == 0 || bitmap.pixels.size() < n) {
        width_ = height_ = 0;
        return;
    }
    // Eight spare zero bytes follow the map, so its length is not the pixel count.
    grey_map_.assign(n + 8, 0);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = bitmap.pixels[i];
        // The inverted average of the channels: white gives 0, black 255, and pure red 255 - 85 =
        // 170. DrawTinted uses it as the share of the background that remains.
        grey_map_[i] = static_cast<uint8_t>(255 - (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3);
    }
}

const GdiBitmap* CSkinBitmap::GetGdiBitmap() {
    // Built on the first request and reused; the image keeps ownership, and clear_pixels
    // invalidates the pointer.
    if (gdi_ || !has_pixels()) return gdi_.get();
    const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    std::vector<uint32_t> rgb(n);
    for (size_t i = 0; i < n; ++i) {
        if (is_grey()) {
            // Undoes the inversion of the grey map.
            const uint32_t v = 255u - grey_map_[i];
            rgb[i] = v | (v << 8) | (v << 16);
        } else {
            const uint32_t p = pixels_[i];
            // This copy has no transparency, so a pixel that is even partly transparent turns
            // black.
            rgb[i] = (p >> 24) != 0 ? 0 : (p & 0xFFFFFFu);
        }
    }
    gdi_ = GdiBitmap::Create(width_, height_, rgb);
    return gdi_.get();
}

// ---- blitters ------------------------------------------------------------------------------

bool clip_blit(const KvRect& clip, int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& sx, int32_t& sy) {
    // Returns true when nothing is left to draw; the arguments may already be changed then. The
    // far edges are cut first, then the near ones, which also move the source. With a clip from 0
    // to 100, x = -10, w = 50 and sx = 0 become x = 0, w = 40 and sx = 10.
    h = std::min(h, clip.bottom - y);
    if (h <= 0) return true;
    w = std::min(w, clip.right - x);
    if (w <= 0) return true;
    if (x < clip.left) {
        if (x + w <= clip.left) return true;
        sx += clip.left - x;
        w -= clip.left - x;
        x = clip.left;
    }
    if (y < clip.top) {
        if (y + h <= clip.top) return true;
        sy += clip.top - y;
        h -= clip.top - y;
        y = clip.top;
    }
    return false;
}

bool CSkinBitmap::Clip(CDC& dc, int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& sx, int32_t& sy) {
    return clip_blit(dc.GetClipBox(), x, y, w, h, sx, sy);
}

bool CSkinBitmap::clip_source(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& sx, int32_t& sy) const {
    // A negative source start shifts the target by the same amount: sx = -3 moves x right by 3 and
    // takes 3 from w. True means that nothing of the image is left.
    if (sx < 0) {
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min(w, width_ - sx);
    h = std::min(h, height_ - sy);
    return w <= 0 || h <= 0;
}

void CSkinBitmap::Draw(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    TileTarget t;
    if (is_grey() || pixels_.empty() || !tile_target(dc, t)) return;
    // clip_source keeps the rectangle inside the image, and clip_blit can only shrink it further,
    // so the row pointers below stay within both image and tile.
    if (clip_source(x, y, w, h, sx, sy) || clip_blit(t.clip, x, y, w, h, sx, sy)) return;
    for (int32_t j = 0; j < h; ++j) {
        const uint32_t* s = &pixels_[static_cast<size_t>(sy + j) * static_cast<size_t>(width_) + static_cast<size_t>(sx)];
        uint32_t* d = t.row(y + j) + x;
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t p = s[i];
            const int32_t tr = static_cast<int32_t>(p >> 24);
            if (tr == 0) {
                d[i] = p & 0xFFFFFFu;
            } else if (tr != 255) {
                // Mixes each channel by transparency: source 200 over 100 at 128 gives 200 +
                // ((-100 * 128) >> 8) = 150. The shift divides by 256, so 255 would not fully keep
                // the background; that is why it is skipped above.
                uint32_t out = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int32_t sc = static_cast<int32_t>((p >> shift) & 0xFF);
                    const int32_t dc_ = static_cast<int32_t>((d[i] >> shift) & 0xFF);
                    out |= static_cast<uint32_t>((sc + (((dc_ - sc) * tr) >> 8)) & 255) << shift;
                }
                d[i] = out;
            }
        }
    }
}

void CSkinBitmap::DrawGamma(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    TileTarget t;
    if (is_grey() || pixels_.empty() || !tile_target(dc, t)) return;
    if (clip_source(x, y, w, h, sx, sy) || clip_blit(t.clip, x, y, w, h, sx, sy)) return;
    // InitGammaTables must have run before this, or the table holds only zeros.
    const int32_t* g = gamma_to_linear();
    for (int32_t j = 0; j < h; ++j) {
        const uint32_t* s = &pixels_[static_cast<size_t>(sy + j) * static_cast<size_t>(width_) + static_cast<size_t>(sx)];
        uint32_t* d = t.row(y + j) + x;
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t p = s[i];
            const int32_t tr = static_cast<int32_t>(p >> 24);
            if (tr == 0) {
                d[i] = p & 0xFFFFFFu;
            } else if (tr != 255) {
                // Scales 0..255 to 0..16384 with rounding; 128 becomes 8224.
                const int32_t weight = (tr * 16384 + 127) / 255;
                uint32_t out = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    // Both colours are mixed in linear light and then converted back. The levels
                    // and the weight are at most 16384, so the product is at most 2^28 and fits 32
                    // bits.
                    const int32_t ls = g[(p >> shift) & 0xFF], ld = g[(d[i] >> shift) & 0xFF];
                    out |= static_cast<uint32_t>(LinearToGamma8(ls + ((ld - ls) * weight) / 16384)) << shift;
                }
                d[i] = out;
            }
        }
    }
}

void CSkinBitmap::DrawTinted(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                             uint32_t tint) {
    TileTarget t;
    // Only grey images are drawn here, the reverse of the test in Draw and DrawGamma.
    if (!is_grey() || grey_map_.empty() || !tile_target(dc, t)) return;
    if (clip_source(x, y, w, h, sx, sy) || clip_blit(t.clip, x, y, w, h, sx, sy)) return;
    const int32_t* g = gamma_to_linear();
    // The tint has red in the low byte, tile pixels have blue there: 0x000000FF becomes
    // 0x00FF0000.
    const uint32_t tile_tint = swap_red_blue(tint) & 0xFFFFFFu;
    int32_t lt[3];
    // The tint is the same for the whole image, so its linear levels are worked out once.
    for (int c = 0; c < 3; ++c) lt[c] = g[(tile_tint >> (8 * c)) & 0xFF];
    for (int32_t j = 0; j < h; ++j) {
        const uint8_t* s = &grey_map_[static_cast<size_t>(sy + j) * static_cast<size_t>(width_) + static_cast<size_t>(sx)];
        uint32_t* d = t.row(y + j) + x;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t grey = s[i];
            // The map value weighs the background: 0 paints the plain tint, 255 leaves the tile as
            // it is, and values between mix the two.
            if (grey == 0) {
                d[i] = tile_tint;
            } else if (grey != 255) {
                const int32_t weight = (grey * 16384 + 127) / 255;
                uint32_t out = 0;
                for (int c = 0; c < 3; ++c) {
                    const int32_t ld = g[(d[i] >> (8 * c)) & 0xFF];
                    out |= static_cast<uint32_t>(LinearToGamma8(lt[c] + ((ld - lt[c]) * weight) / 16384)) << (8 * c);
                }
                d[i] = out;
            }
        }
    }
}
