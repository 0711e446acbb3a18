/*
 * Turns sample vectors and a layout description into the bytes of a RIFF WAVE file. The sample
 * helpers make the data bytes; wave_file wraps them and a 16-byte format body into chunks and
 * joins these. The layout is not checked, so a caller can leave chunks out or declare sizes that
 * disagree with the data.
 */
#include "tests/support/wave_builder.h"

#include <cstring>

Bytes pcm16(const std::vector<int16_t>& samples) {
    Bytes b;
    for (int16_t s : samples) put_le16(b, static_cast<uint16_t>(s));
    return b;
}
Bytes pcm8(const std::vector<uint8_t>& samples) { return Bytes(samples.begin(), samples.end()); }
Bytes float32(const std::vector<float>& samples) {
    Bytes b;
    for (float f : samples) {
        uint32_t w;
        std::memcpy(&w, &f, sizeof w);
        put_le32(b, w);
    }
    return b;
}

// Nine header words and one six-word loop record make 60 bytes. The loop count is written as
// given, while a single record follows whatever it says.
Bytes smpl_chunk_data(const WaveLoop& loop) {
    Bytes b;
    for (int i = 0; i < 7; ++i) put_le32(b, 0);  // manufacturer .. SMPTE offset
    put_le32(b, loop.count);                    // offset 28
    put_le32(b, 0);                             // sampler data
    put_le32(b, 0);                             // cue point id (offset 36)
    put_le32(b, 0);                             // type
    put_le32(b, loop.start);                    // offset 44
    put_le32(b, loop.end);                      // offset 48
    put_le32(b, 0);                             // fraction
    put_le32(b, 0);                             // play count
    return b;
}

Bytes wave_file(const WaveLayout& w) {
    Bytes fmt;
    put_le16(fmt, w.tag);
    put_le16(fmt, w.channels);
    put_le32(fmt, w.rate);
    // Multiplying before dividing keeps the rate exact: 44100 x 2 x 16 / 8 gives 176400.
    put_le32(fmt, w.rate * w.channels * w.bits / 8);
    put_le16(fmt, static_cast<uint32_t>(w.channels * w.bits / 8));
    put_le16(fmt, w.bits);
    std::vector<Bytes> chunks;
    if (w.has_format) chunks.push_back(riff_chunk("fmt ", fmt));
    for (const Bytes& c : w.before) chunks.push_back(c);
    if (w.has_data) chunks.push_back(riff_chunk("data", w.data));
    if (w.has_loop) chunks.push_back(riff_chunk("smpl", smpl_chunk_data(w.loop)));
    return riff_form("WAVE", chunks);
}
