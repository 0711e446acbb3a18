// Build-machine tool: writes the bitmaps of the library's resource script
// from the pictures below, so the repository holds no opaque image files.
//   make_resource_bitmaps <folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void put_header(std::vector<uint8_t>& b, int w, int h, int bits, uint32_t colours, uint32_t image) {
    const uint32_t offset = 54 + 4 * colours;
    put16(b, 0x4D42);
    put32(b, offset + image);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(w));
    put32(b, static_cast<uint32_t>(h));
    put16(b, 1);
    put16(b, static_cast<uint32_t>(bits));
    put32(b, 0);
    put32(b, image);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, colours);
    put32(b, 0);
}

bool write_file(const std::string& path, const std::vector<uint8_t>& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// A 24-bit bottom-up BMP of 0x00RRGGBB pixels given top-down.
bool write_bmp(const std::string& path, int w, int h, const std::vector<uint32_t>& px) {
    const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t image = row * static_cast<uint32_t>(h);
    std::vector<uint8_t> b;
    put_header(b, w, h, 24, 0, image);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px[static_cast<size_t>(y * w + x)];
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
        }
        for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < row; ++pad) b.push_back(0);
    }
    return write_file(path, b);
}

// The four colours the standard button mapping replaces with the system's
// (button text, shadow, face, highlight), as the first palette entries.
constexpr uint32_t kButtonColours[4] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};
enum : uint8_t { kText = 0, kShadow = 1, kFace = 2, kHighlight = 3 };

// A 4-bit bottom-up BMP over the button colours (palette indexes given
// top-down): the mapping replaces colours in the palette.
bool write_button_bmp(const std::string& path, int w, int h, const std::vector<uint8_t>& index) {
    const uint32_t row = ((static_cast<uint32_t>(w) * 4 + 31) / 32) * 4;
    const uint32_t image = row * static_cast<uint32_t>(h);
    std::vector<uint8_t> b;
    put_header(b, w, h, 4, 16, image);
    for (int i = 0; i < 16; ++i) put32(b, i < 4 ? kButtonColours[i] : 0);
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> bytes(row, 0);
        for (int x = 0; x < w; ++x) {
            const uint8_t v = index[static_cast<size_t>(y * w + x)] & 0xF;
            bytes[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
        }
        b.insert(b.end(), bytes.begin(), bytes.end());
    }
    return write_file(path, b);
}

// The browse button, not pressed: a raised 20 x 20 button face with "...".
std::vector<uint32_t> browse_button() {
    const int n = 20;
    std::vector<uint32_t> px(static_cast<size_t>(n * n), 0xC0C0C0);
    for (int i = 0; i < n; ++i) {
        px[static_cast<size_t>(i)] = 0xFFFFFF;                      // top edge
        px[static_cast<size_t>(i * n)] = 0xFFFFFF;                  // left edge
        px[static_cast<size_t>((n - 1) * n + i)] = 0x000000;        // bottom edge
        px[static_cast<size_t>(i * n + n - 1)] = 0x000000;          // right edge
        if (i > 0 && i < n - 1) {
            px[static_cast<size_t>((n - 2) * n + i)] = 0x808080;    // inner shadow
            px[static_cast<size_t>(i * n + n - 2)] = 0x808080;
        }
    }
    for (int dot = 0; dot < 3; ++dot)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) px[static_cast<size_t>((11 + dy) * n + 5 + dot * 4 + dx)] = 0x000000;
    return px;
}

// The envelope editor's zoom buttons, 24 x 11: in each 12-pixel half a
// magnifier (a round white lens in a black ring, its handle to the lower
// right) on the button face, "+" in the left lens, "-" in the right one.
std::vector<uint8_t> zoom_buttons() {
    const int w = 24, h = 11;
    std::vector<uint8_t> px(static_cast<size_t>(w * h), kFace);
    const auto put = [&](int x, int y, uint8_t c) { px[static_cast<size_t>(y * w + x)] = c; };
    for (int half = 0; half < 2; ++half) {
        const int ox = 12 * half;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 9; ++x) {
                const int d = (x - 4) * (x - 4) + (y - 4) * (y - 4);
                if (d < 7) put(ox + x, y, kHighlight);
                else if (d <= 10) put(ox + x, y, kText);
            }
        for (int i = 7; i <= 10; ++i) {
            put(ox + i, i, kText);
            if (i < 10) put(ox + i + 1, i, kShadow);
        }
        for (int i = 3; i <= 5; ++i) put(ox + i, 4, kText);
        if (half == 0)
            for (int i = 3; i <= 5; ++i) put(ox + 4, i, kText);
    }
    return px;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_resource_bitmaps <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!write_bmp(folder + "/browse_btnu.bmp", 20, 20, browse_button()) ||
        !write_button_bmp(folder + "/env_zoom.bmp", 24, 11, zoom_buttons())) {
        std::fprintf(stderr, "make_resource_bitmaps: can't write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
