#pragma once
// What a step sequencer engine unit plays: the current pattern, the song,
// and the rendering of one pattern into a bar. The document answers on the
// GUI thread when it renders its patterns for the unit (step_seq_image.h);
// a unit that was handed no image asks its document itself.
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
