// Feeds arbitrary bytes to the Standard MIDI File player's reader and walks
// the sequence step by step. The first byte chooses the loop, whether tempo
// events count, and the sample rate; the walk is bounded, and every step
// must move on (a step is due no later than a clock later).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "modules/files/smf_sequence.h"

namespace {
struct counter : smf_sequence::output {
    void smf_push(uint32_t word) override {
        ++words;
        last = word;
    }
    uint64_t words = 0;
    uint32_t last = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    smf_sequence s;
    s.set_loop((mode & 1) != 0);
    s.set_ignore_tempo((mode & 2) != 0);
    const double rate = (mode & 4) ? 8000.0 : 192000.0;
    if (s.smf_load(std::vector<uint8_t>(data + 1, data + size), rate) != smf_sequence::SMF_LOADED) return 0;
    counter out;
    uint64_t time = 0;
    for (int step = 0; step < 20000; ++step) {
        const uint64_t tick = s.current_tick();
        const smf_sequence::step_result r = s.smf_play_step(out);
        if (r.ended) break;
        time += r.delay;
        // Without a loop the tick only grows; a pass that loops starts at 0.
        if (!(mode & 1) && s.current_tick() <= tick && r.delay > 0) __builtin_trap();
        if (r.delay > 48000000u) __builtin_trap();  // a step is never minutes away
    }
    return time == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
