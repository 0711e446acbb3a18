// Feeds arbitrary bytes to the WAVE reader as a memory image and streams
// the data as the player does: pieces of up to a buffer, the loop repeated
// while the first byte's bit says the gate is high. Every frame stored must
// be a finite value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/cfile.h"
#include "modules/files/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    wav_reader reader;
    if (reader.wav_load(std::make_unique<CMemFile>(data + 1, size - 1)) != wav_reader::WAV_LOADED) return 0;
    static float buffer[wav_reader::kMaxFramesPerRead * 2];
    for (int pass = 0; pass < 2; ++pass) {
        if (!reader.rewind()) return 0;
        for (int piece = 0; piece < 64 && !reader.exhausted(); ++piece) {
            const size_t want = 1 + (static_cast<size_t>(mode) * 37 + piece * 101) % wav_reader::kMaxFramesPerRead;
            const bool looping = ((mode >> (piece % 8)) & 1) != 0;
            const size_t got = reader.read_frames(buffer, want, looping);
            if (got > want) __builtin_trap();
            for (size_t i = 0; i < got * static_cast<size_t>(reader.channels()); ++i)
                if (!std::isfinite(buffer[i])) __builtin_trap();
            if (got == 0 && !looping && !reader.exhausted()) __builtin_trap();  // no progress
        }
    }
    return 0;
}
