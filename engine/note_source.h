#pragma once
// What the engine asks of a note source (the module that turns MIDI into the
// notes of a polyphonic container's voices).

#include <cstdint>

class ug_base;

class note_source {
public:
    virtual ~note_source() = default;
    // True when the container clones voices 1 to polyphony - 1 from voice 0
    // ahead of time; false when every drum output group gets a fixed voice.
    virtual bool uses_cloned_voices() = 0;
    // A drum-style note source gives each wired output group its own voice
    // number, sent downstream (propagate_voice_down); answers the highest.
    virtual int32_t assign_voices() { return 0; }
    // Appends an envelope of this voice to the list that gets a fast
    // release (event type 9) when the voice is stolen; no duplicate test.
    virtual void add_envelope(ug_base* envelope) = 0;
};
