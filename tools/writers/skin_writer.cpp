/*
 * Builds skins as plain fields and writes them as the archive bytes a SkinManager reads, or as
 * image files. A block is written from the outside in: write_skin_block, write_skin_record,
 * write_anim_bitmap, which calls encode_png for newer file versions. ScopedSkinManager::Read sends
 * such a block straight through the manager's own Serialize. Pixels carry transparency, not alpha,
 * in their top byte, and each encoder converts or drops it.
 */
#include "tools/writers/skin_writer.h"

#include <cstdio>

#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/load_version.h"
#include "gui/skins/skin_manager.h"
#include "tools/writers/png_encoder.h"

ScopedSkinManager::ScopedSkinManager() : manager_(std::make_unique<SkinManager>()) {
    SkinManager::SetInstance(manager_.get());
}

// The body runs before manager_ is destroyed, so the instance pointer never outlives its object.
// It is set to null, not to an earlier manager, so these scopes must not be nested.
ScopedSkinManager::~ScopedSkinManager() { SkinManager::SetInstance(nullptr); }

void ScopedSkinManager::Read(const std::vector<SkinFields>& skins, int32_t version) {
    ArchiveBuilder b;
    b.set_file_version(version);
    write_skin_block(b, skins);
    // The reader gets the version the builder wrote with, since the layout of an image depends on
    // it; the scope must last until Serialize returns.
    LoadVersionScope v(version);
    MemorySource source(b.bytes().data(), b.size());
    CArchive ar(source);
    manager_->Serialize(ar);
}

SkinImageFields make_test_image(const std::string& name, int32_t width, int32_t height, uint32_t seed) {
    SkinImageFields f;
    f.name = name;
    f.width = width;
    f.height = height;
    f.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t& p : f.pixels) {
        x = x * 1664525u + 1013904223u;
        // The top two bits of x choose the transparency: 0 gives opaque, 1 gives fully
        // transparent, and 2 or 3 take bits 8 to 15, which are also the pixel's green. The same
        // seed and size always give the same picture.
        const uint32_t t = (x >> 30) == 0 ? 0u : (x >> 30) == 1 ? 255u : (x >> 8) & 0xFF;
        p = (x & 0xFFFFFFu) | (t << 24);
    }
    f.frame_width = width;
    f.frame_height = height;
    f.last_frame = 0;
    return f;
}

SkinFields plain_panel_skin() {
    SkinImageFields bg;
    bg.name = "background";
    bg.width = bg.height = 32;
    // Squares of 16 pixels: (0, 0) and (16, 16) have even sums and get 0x4A4E52, (16, 0) gets
    // 0x505458.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) bg.pixels.push_back(((x / 16 + y / 16) % 2) ? 0x505458u : 0x4A4E52u);
    bg.frame_width = bg.frame_height = 32;
    bg.handle = {0, 0, 32, 32};
    bg.segment_count = 1;
    bg.last_frame = 0;
    return SkinFields("default", {bg});
}

SkinFields oversized_png_skin() {
    SkinImageFields knob = make_test_image("knob", 16, 16, 7);
    // Only the length inside the PNG is false: png_size stays unset, so the record stores the
    // stream's true size.
    knob.png_stream = png_with_idat_length(encode_png(16, 16, knob.pixels), 2000000000u);
    return SkinFields("default", {knob});
}

const char* const kOversizedPngMessage =
    "The skin image \"knob\" of the skin \"default\" is damaged: its stored picture is not a readable PNG image.";

void write_anim_bitmap(ArchiveBuilder& b, const SkinImageFields& f) {
    b.object("CAnimBitmap");
    b.i32(f.stored_height.value_or(f.height)).i32(f.stored_width.value_or(f.width)).text(f.name);
    if (b.file_version() < 94961) {
        // With 256 pixels and a raw_count of 1000, the count field says 1000 and 256 values
        // follow; a raw_count of 100 writes just 100.
        const int32_t n = f.raw_count.value_or(f.width * f.height);
        b.i32(n).i32(0);
        // At most the picture's pixels: a larger count runs past the bytes.
        for (int32_t i = 0; i < n && i < static_cast<int32_t>(f.pixels.size()); ++i) b.dword(f.pixels[static_cast<size_t>(i)]);
    } else {
        const std::vector<uint8_t> stream = f.png_stream.value_or(encode_png(f.width, f.height, f.pixels));
        b.i32(f.png_size.value_or(static_cast<int32_t>(stream.size()))).raw(stream);
    }
    b.i32(f.segment_count).i32(f.response).i32(f.range_end).i32(f.range_start);
    b.i32(f.handle.left).i32(f.handle.top).i32(f.handle.right).i32(f.handle.bottom);
    b.i32(f.frame_width).i32(f.frame_height).i32(f.last_frame).i32(f.type);
}

void write_skin_record(ArchiveBuilder& b, const SkinFields& s) {
    b.text(s.name);
    for (const SkinImageFields& image : s.images) write_anim_bitmap(b, image);
    // The images have no count, so this null reference marks their end; the fonts after it are
    // counted instead.
    b.null_ref();
    b.count(static_cast<uint32_t>(s.fonts.size()));
    for (const SkinFontFields& font : s.fonts) {
        b.object("SkinFontInfo");
        b.text(font.category).text(font.face).i32(font.size).i32(font.colour);
    }
}

void write_skin_block(ArchiveBuilder& b, const std::vector<SkinFields>& skins) {
    b.i32(static_cast<int32_t>(skins.size()));
    for (const SkinFields& s : skins) write_skin_record(b, s);
}

std::vector<uint8_t> encode_png(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        rgba[4 * i] = static_cast<uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(p);
        // For example, 0x40112233 becomes the bytes 11 22 33 BF in hex, as 255 - 64 = 191.
        rgba[4 * i + 3] = static_cast<uint8_t>(255 - (p >> 24));
    }
    return png_encode_rgba(width, height, rgba);
}

std::vector<uint8_t> encode_bmp(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16. The
    // padding keeps the zero the buffer starts with.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t data = stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> out(54 + data, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));  // bottom-up
    out[26] = 1;
    out[28] = 24;
    put32(34, data);
    for (int32_t y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first, so picture row 0 goes last, each
        // pixel as blue, green, red.
        uint8_t* row = &out[54 + stride * static_cast<uint32_t>(height - 1 - y)];
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            row[3 * x] = static_cast<uint8_t>(p);
            row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    return out;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A path that cannot be opened is skipped without a report, so the caller sees no failure.
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void write_text(const std::string& path, const std::string& text) {
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}
