#pragma once
// "MIDI Player": plays a Standard MIDI File into "MIDI Out" from the moment
// the engine opens, every track at once, at the file's tempo or the
// "Tempo" pin's, with MIDI clock, start and stop, optionally in a loop. The
// whole file is read when the engine opens; each step is a timed call of
// the unit's own, so every word is stamped with its exact sample.
//
// A file that cannot be played is reported; it and a song that ends send
// stop (0xFC), and the player falls silent. Neither touches the rest of
// the engine.
#include <cstdint>
#include <string>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"
#include "engine/unit_timer.h"
#include "modules/files/smf_sequence.h"

class ug_midi_player : public ug_base, private smf_sequence::output {
public:
    enum pin : int {
        PN_FILE_NAME = 0,
        PN_TEMPO = 1,
        PN_MIDI_OUT = 2,
        PN_IGNORE_TEMPO = 3,
        PN_LOOP = 4,
    };

    ug_midi_player();
    ug_base* create() override { return new ug_midi_player(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void handle_event(ug_event* e) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    const smf_sequence& sequence() const { return sequence_; }
    bool playing() const { return playing_; }

private:
    // Reads the file named by "File Name"; false after reporting why.
    bool smf_load();
    void smf_play_step();
    void smf_push(uint32_t word) override;
    void report_problems();
    double tempo_pin_bpm() const;

    std::string file_name_;
    midi_output midi_out_;
    uint8_t ignore_tempo_ = 0;
    uint8_t loop_mode_ = 0;
    smf_sequence sequence_;
    unit_timer timer_{this};
    bool playing_ = false;
    bool pushed_ = false;
};
