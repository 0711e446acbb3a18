#pragma once
// "MIDI Recorder": writes the MIDI arriving at "MIDI In" (channel rule of
// "Channel") to a Standard MIDI File of format 0 with 1 ms ticks while the
// engine runs. Each engine start writes a take beside the named file, into
// a ".part" of its own (several instances record at once), which takes the
// file's place, complete, when the engine closes. A take without an event
// leaves an existing file as it was. Events wait at most a second before
// they are written; a take cut short (the process ended) is finished by
// the next take of that file and kept beside it ("take (recovered 1).mid").
// A write failure ends the take there: what reached the disk is kept
// beside the file the same way, with one message; so is a whole take that
// cannot replace the file, or that another take replaced since it started.
// A write that fails on the audio thread only hands the take over: it is
// kept at the GUI thread's next idle pass, or at close.
// A file that cannot be created is reported once; recording failures never
// stop the engine.
#include <cstdint>
#include <string>

#include "common/replacing_file.h"
#include "engine/midi_ring.h"
#include "engine/ug_base.h"
#include "engine/unit_timer.h"
#include "modules/files/smf_writer.h"
#include "modules/files/take_keeper.h"

class ug_midi_recorder : public ug_base {
public:
    enum pin : int { PN_FILE_NAME = 0, PN_MIDI_IN = 1, PN_CHANNEL = 2 };

    ug_midi_recorder();
    ~ug_midi_recorder() override;
    ug_base* create() override { return new ug_midi_recorder(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void close() override;
    void process_with_events(int n) override;
    void handle_event(ug_event* e) override;

    // Milliseconds of a sample time at the engine's rate, in whole numbers.
    static uint32_t samples_to_ms(uint32_t samples, uint32_t rate);
    bool recording() const { return writer_.started(); }

private:
    void smf_open_for_write();
    void smf_write_event(uint32_t time, uint32_t word);
    void smf_finish();
    // A write failed: the take ends there, kept as far as it reached the
    // disk, with one message; from the audio thread it is handed over.
    void take_failed(bool audio_thread);
    void flush();

    std::string file_name_;
    midi_input midi_in_;
    ReplacingFile file_;  // replaces the named file when complete
    take_keeper keeper_{*this, file_};
    int16_t channel_ = -1;
    smf_writer writer_;
    bool flush_due_ = false;  // a flush is queued for the waiting events
    unit_timer timer_{this, 1};
};
