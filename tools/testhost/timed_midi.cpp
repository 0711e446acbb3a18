/*
 * Orders timed messages by frame, comparing frames alone so that ties keep order.
 */
#include "tools/testhost/timed_midi.h"

#include <algorithm>

void sort_timed_midi(std::vector<TimedMidi>& messages) {
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; });
}
