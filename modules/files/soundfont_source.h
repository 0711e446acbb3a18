#pragma once
// What the SoundFont engine objects ask of their document: the bank it has
// loaded and the bank and program it keeps for each MIDI channel.
class SoundFontBank;

class soundfont_source {
public:
    virtual ~soundfont_source() = default;
    // The document's bank, or null when no file is loaded.
    virtual SoundFontBank* current_bank() = 0;
    virtual int selected_bank(int channel) = 0;
    virtual int selected_program(int channel) = 0;
    // The channel whose bank and patch the module's pins and panel show.
    virtual int editing_channel() = 0;
};
