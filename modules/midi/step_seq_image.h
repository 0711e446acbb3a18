#pragma once
// What a pattern sequencer's engine unit plays, as its document hands it
// over (engine/handed_over.h): the tempo, the song mode, the current
// pattern and the song, and every pattern already rendered into its bar.
// The document renders on the GUI thread after each change that affects
// playback and makes a new image after each change of the song position;
// the unit reads the image in force at its ticks and bar starts, and copies
// a rendered bar into its own storage.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/midi_event.h"
#include "modules/midi/midi_bar.h"

// Every pattern (0..31) rendered, and the bar of no pattern.
struct step_seq_bars {
    static constexpr int32_t kPatterns = 32;
    struct rendered {
        std::vector<MidiEvent> events;  // stamped with ticks since the previous
        int32_t length = 0;
    };
    // A new rendering, a new serial (from 1).
    uint64_t serial = 0;
    std::array<rendered, kPatterns + 1> bars;  // the last: no pattern

    const rendered& of(int32_t pattern) const {
        return bars[static_cast<size_t>(pattern >= 0 && pattern < kPatterns ? pattern : kPatterns)];
    }
    // Keeps what a bar holds, in as little room as it needs.
    static rendered keep(const MidiBar& bar);
};

struct step_seq_image {
    static constexpr int32_t kSongLength = 100;

    uint64_t serial = 0;  // a new image, a new serial (from 1)
    float bpm = 120.0f;
    bool song_mode = false;
    int32_t current_pattern = -1;
    std::array<int32_t, kSongLength> song{};
    std::shared_ptr<const step_seq_bars> bars;

    // The faces of the document that the unit plays from.
    int32_t seq_current_pattern() const { return current_pattern; }
    bool seq_song_mode() const { return song_mode; }
    int32_t seq_song_entry(int32_t bar) const { return bar >= 0 && bar < kSongLength ? song[static_cast<size_t>(bar)] : -1; }
    // Copies the rendered bar of the pattern into an empty bar.
    void BuildPatternEvents(int32_t pattern, MidiBar& bar) const;
};
