/*
 * Encodes RGBA pixels as PNG through stb_image_write and builds or rebuilds PNG streams by hand.
 * png_chunks takes a stream apart and png_stream joins chunks again, computing the check words
 * afresh; png_with_idat_length goes through both. png_black_fully_deflated packs its compressed
 * data with DeflateBits and hands the finished chunks to png_stream.
 */
#include "tools/writers/png_encoder.h"

#include "tools/writers/stb_image_write_static.h"

namespace {
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> png_encode_rgba(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    // A size of zero or less, or fewer than four bytes a pixel, gives an empty vector; the encoder
    // could not notice a short buffer.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return out;
    stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

namespace {
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
}  // namespace

std::vector<PngChunk> png_chunks(const std::vector<uint8_t>& stream) {
    std::vector<PngChunk> out;
    size_t at = sizeof kSignature;
    while (at + 12 <= stream.size()) {
        const uint32_t n = static_cast<uint32_t>(stream[at]) << 24 | static_cast<uint32_t>(stream[at + 1]) << 16 |
                           static_cast<uint32_t>(stream[at + 2]) << 8 | stream[at + 3];
        // The loop condition leaves at least 12 bytes (length, type, check word), so the
        // subtraction cannot wrap. A chunk claiming more than remains ends the list; those before
        // it are kept.
        if (n > stream.size() - at - 12) break;
        PngChunk c;
        c.type.assign(reinterpret_cast<const char*>(&stream[at + 4]), 4);
        c.data.assign(stream.begin() + static_cast<std::ptrdiff_t>(at + 8),
                      stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + n));
        out.push_back(std::move(c));
        at += 12 + n;
    }
    return out;
}

std::vector<uint8_t> png_stream(const std::vector<PngChunk>& chunks) {
    std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
    for (const PngChunk& c : chunks) {
        put_be32(out, c.length.value_or(static_cast<uint32_t>(c.data.size())));
        // The check word covers type and data but not the length field, so it matches the data
        // even under a false length.
        std::vector<uint8_t> checked(c.type.begin(), c.type.end());
        checked.resize(4, ' ');
        checked.insert(checked.end(), c.data.begin(), c.data.end());
        out.insert(out.end(), checked.begin(), checked.end());
        put_be32(out, stbiw__crc32(checked.data(), static_cast<int>(checked.size())));
    }
    return out;
}

namespace {
// Bits of a deflate stream: numbers from their lowest bit, Huffman codes
// from their highest.
class DeflateBits {
public:
    void number(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) put((value >> i) & 1u);
    }
    void code(uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) put((value >> i) & 1u);
    }
    std::vector<uint8_t> bytes;

private:
    void put(uint32_t bit) {
        if (used_ == 0) bytes.push_back(0);
        // Bits fill a byte from its lowest: number(1, 1) and then number(2, 2) put 1, 0, 1, which
        // gives 5.
        bytes.back() = static_cast<uint8_t>(bytes.back() | bit << used_);
        used_ = (used_ + 1) & 7;
    }
    int used_ = 0;
};
}  // namespace

std::vector<uint8_t> png_black_fully_deflated(int32_t width, int32_t height) {
    // Rows of a filter byte and `width` grey samples, all 0.
    const uint64_t total = static_cast<uint64_t>(height) * (1 + static_cast<uint64_t>(width));
    DeflateBits d;
    d.number(1, 1);  // the last block
    d.number(2, 2);  // with codes of its own
    d.number(286 - 257, 5);
    d.number(1 - 1, 5);
    d.number(18 - 4, 4);
    // The code-length codes: 18 (a run of zeros) in 1 bit, 1 and 2 in 2.
    for (int symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1})
        d.number(symbol == 18 ? 1 : symbol == 1 || symbol == 2 ? 2 : 0, 3);
    const auto length_1 = [&] { d.code(2, 2); };
    const auto length_2 = [&] { d.code(3, 2); };
    // Symbol 18 stands for 11 to 138 zeros, the count less 11 in 7 bits. The 255 unused literals
    // between 0 and the end code 256 therefore need two runs, 138 + 117.
    const auto zeros = [&](uint32_t n) {
        d.code(0, 1);
        d.number(n - 11, 7);
    };
    // Literal 0 and the end of the block in 2 bits, the length 258 (285)
    // in 1; distance 1 (code 0) in 1.
    length_2();
    zeros(138);
    zeros(117);
    length_2();
    zeros(28);
    length_1();
    length_1();
    // So: 285 is 0, literal 0 is 10, the end is 11, distance 1 is 0.
    d.code(2, 2);
    // The first byte is a literal because a match at distance 1 needs a byte to copy. For 1000 x
    // 1000 the total is 1001000: 3879 matches cover 1000782 of the remaining 1000999 bytes, and
    // 217 literals finish.
    uint64_t left = total - 1;
    for (; left >= 258; left -= 258) {
        d.code(0, 1);
        d.code(0, 1);
    }
    for (; left > 0; --left) d.code(2, 2);
    d.code(3, 2);

    std::vector<uint8_t> zlib = {0x78, 0x01};
    zlib.insert(zlib.end(), d.bytes.begin(), d.bytes.end());
    // Over zero bytes the low sum stays 1 and the high sum gains 1 a byte, so it is the total
    // modulo 65521.
    const uint32_t adler = static_cast<uint32_t>(total % 65521) << 16 | 1u;  // of zeros
    put_be32(zlib, adler);

    std::vector<uint8_t> header;
    put_be32(header, static_cast<uint32_t>(width));
    put_be32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, not interlaced
    return png_stream({{"IHDR", header}, {"IDAT", zlib}, {"IEND", {}}});
}

std::vector<uint8_t> png_with_idat_length(const std::vector<uint8_t>& stream, uint32_t claimed) {
    std::vector<PngChunk> chunks = png_chunks(stream);
    for (PngChunk& c : chunks)
        if (c.type == "IDAT") {
            c.length = claimed;
            break;
        }
    return png_stream(chunks);
}
