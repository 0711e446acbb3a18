#pragma once
// PNG files for the tests, written with stb_image_write, and streams taken
// apart into their chunks and put together again (to damage one chunk).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

std::vector<uint8_t> png_encode_rgba(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);

// One chunk: its type and data. Its length field is the data's size unless
// `length` says otherwise; its check word is computed when it is written.
struct PngChunk {
    std::string type;
    std::vector<uint8_t> data;
    std::optional<uint32_t> length = std::nullopt;
};
// The chunks of a stream, its signature dropped.
std::vector<PngChunk> png_chunks(const std::vector<uint8_t>& stream);
// The signature, then the chunks.
std::vector<uint8_t> png_stream(const std::vector<PngChunk>& chunks);
// A grey picture of black pixels whose image data is deflated as far as
// deflate goes: each 258 bytes of it one match in two 1-bit codes (about
// 1 byte of stream for 1032 of pixels).
std::vector<uint8_t> png_black_fully_deflated(int32_t width, int32_t height);
// The stream with the length field of its first IDAT chunk replaced by
// `claimed` (the data stays as it is, so the chunk runs past the stream).
std::vector<uint8_t> png_with_idat_length(const std::vector<uint8_t>& stream, uint32_t claimed);
