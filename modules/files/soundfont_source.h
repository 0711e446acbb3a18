#pragma once
// What the SoundFont engine objects ask of their document: the bank it has
// loaded and the bank and program it keeps for each MIDI channel.
//
// A document hands these to its engine objects as one immutable choice
// (engine/handed_over.h), which they read on the audio thread; the other
// answers are the document's own, for the GUI thread. A document that hands
// no choice over is asked those answers instead.
#include <cstdint>

#include "engine/handed_over.h"
#include "modules/files/soundfont_bank.h"

struct soundfont_choice {
    soundfont_choice() = default;
    ~soundfont_choice() { SoundFontBank::release(bank); }
    soundfont_choice(const soundfont_choice&) = delete;
    soundfont_choice& operator=(const soundfont_choice&) = delete;

    SoundFontBank* bank = nullptr;  // one reference held by the choice
    int32_t banks[SoundFontBank::kChannels] = {};
    int32_t programs[SoundFontBank::kChannels] = {};
    int16_t editing_channel = 0;
};

class soundfont_source {
public:
    virtual ~soundfont_source() = default;
    // The document's bank, or null when no file is loaded.
    virtual SoundFontBank* current_bank() = 0;
    virtual int selected_bank(int channel) = 0;
    virtual int selected_program(int channel) = 0;
    // The channel whose bank and patch the module's pins and panel show.
    virtual int editing_channel() = 0;
    // The choice the document handed over last, or null when it hands none
    // over.
    virtual const handed_over<soundfont_choice>* handed_choice() { return nullptr; }
};

// Calls `read` with the source's choice in force: the one handed over (an
// empty one before the first), or one made of its answers. Nothing without
// a source.
template <class F>
void read_soundfont_choice(soundfont_source* source, F&& read) {
    if (!source) return;
    if (const handed_over<soundfont_choice>* handed = source->handed_choice()) {
        if (!handed->read(read)) read(soundfont_choice());
        return;
    }
    soundfont_choice asked;
    asked.bank = source->current_bank();
    if (asked.bank) asked.bank->add_ref();
    for (int ch = 0; ch < SoundFontBank::kChannels; ++ch) {
        asked.banks[ch] = source->selected_bank(ch);
        asked.programs[ch] = source->selected_program(ch);
    }
    asked.editing_channel = static_cast<int16_t>(source->editing_channel());
    read(static_cast<const soundfont_choice&>(asked));
}
