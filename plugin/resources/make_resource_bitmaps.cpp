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

// A 24-bit bottom-up BMP of 0x00RRGGBB pixels given top-down.
bool write_bmp(const std::string& path, int w, int h, const std::vector<uint32_t>& px) {
    const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t image = row * static_cast<uint32_t>(h);
    std::vector<uint8_t> b;
    put16(b, 0x4D42);
    put32(b, 54 + image);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(w));
    put32(b, static_cast<uint32_t>(h));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, image);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px[static_cast<size_t>(y * w + x)];
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
        }
        for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < row; ++pad) b.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_resource_bitmaps <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!write_bmp(folder + "/browse_btnu.bmp", 20, 20, browse_button())) {
        std::fprintf(stderr, "make_resource_bitmaps: can't write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
