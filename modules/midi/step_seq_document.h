#pragma once
// What the step sequencer engine asks of its document: the current pattern,
// the song, and the rendering of one pattern into a bar. Rendering runs on
// the audio thread at a bar start, without a lock.
#include <cstdint>

class MidiBar;

class step_seq_document {
public:
    virtual ~step_seq_document() = default;
    // 0..31, or negative for none.
    virtual int32_t seq_current_pattern() = 0;
    virtual bool seq_song_mode() = 0;
    // The pattern of song bar 0..99; negative ends the song.
    virtual int32_t seq_song_entry(int32_t bar) = 0;
    // Fills an empty bar with the pattern's events and sets its length.
    virtual void BuildPatternEvents(int32_t pattern, MidiBar& bar) = 0;
};
