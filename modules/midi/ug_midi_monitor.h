#pragma once
// "MIDI Monitor": one console line for every MIDI word that reaches "MIDI
// In" on the chosen channel (system messages always), e.g.
//   C 1 Note On  ( 60, 64)     C 4 Cntlr: 7 - Volume (0)     CLOCK
// The line is formatted on the audio thread into a fixed buffer and posted
// to the document's console. The module sleeps between messages.
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class text_console;

class ug_midi_monitor : public ug_base {
public:
    static constexpr int kLineSize = 96;

    ug_base* create() override { return new ug_midi_monitor(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void process_with_events(int n) override;
    void handle_event(ug_event* e) override;

    void set_console(text_console* console) { console_ = console; }

private:
    text_console* console_ = nullptr;
    int16_t channel_ = -1;
    midi_input midi_in_;
};

// The line for one MIDI word with its line feed, or "" when `channel`
// (-1 all) does not take it. Writes at most `size` bytes.
void midi_monitor_format(uint32_t word, int16_t channel, char* line, int size);
