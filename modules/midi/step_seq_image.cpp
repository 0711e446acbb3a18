#include "modules/midi/step_seq_image.h"

step_seq_bars::rendered step_seq_bars::keep(const MidiBar& bar) {
    rendered r;
    r.events = bar.events();
    r.events.shrink_to_fit();
    r.length = bar.length;
    return r;
}

void step_seq_image::BuildPatternEvents(int32_t pattern, MidiBar& bar) const {
    if (!bars) return;
    const step_seq_bars::rendered& r = bars->of(pattern);
    for (const MidiEvent& e : r.events) bar.append(e.time_stamp, e.word);
    bar.length = r.length;
}
