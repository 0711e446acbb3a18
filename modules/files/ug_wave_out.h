#pragma once
// "Wave Recorder" and the hidden "Audio Out": the one or two audio inputs
// written to a WAVE file (16-bit PCM or 32-bit float) while the engine
// runs. Each engine start writes a take beside the named file, into a
// ".part" of its own (several instances record at once); the take takes
// the file's place, complete, when the time limit is reached or the engine
// closes, whichever comes first. A take without a sample (an engine
// started and stopped again before any audio) leaves an existing file as
// it was. Every write of the take brings its header up to date, so a take
// cut short (the process ended) reads whole up to its last write; the next
// take of that file finishes it and keeps it beside the file
// ("take (recovered 1).wav"). A write failure ends the take there: what
// reached the disk is kept beside the file the same way, with one message;
// so is a whole take that cannot replace the file, or that another take
// replaced since it started. On the audio thread such a take is only
// handed over: it is kept at the GUI thread's next idle pass, or at
// close. "Audio Out" also has "Mode": "Speaker" does nothing inside the
// plug-in, "No Audio" only counts the time limit. The written file is not
// played afterwards ("Play Wavefile" is kept for old patches).
#include <cstdint>
#include <string>

#include "common/replacing_file.h"
#include "engine/ug_soundcard.h"
#include "engine/unit_timer.h"
#include "modules/files/take_keeper.h"
#include "modules/files/wav_writer.h"

class ug_wave_out : public ug_soundcard_out_base {
public:
    enum pin : int {
        PN_LEFT = 0,
        PN_RIGHT = 1,
        PN_FILE_NAME = 2,
    };
    enum mode : int16_t { MODE_FILE = 0, MODE_SPEAKER = 1, MODE_NO_AUDIO = 2 };

    ug_wave_out();
    ~ug_wave_out() override;
    ug_base* create() override { return new ug_wave_out(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void close() override;
    void handle_event(ug_event* e) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // Audio seconds since the start.
    double elapsed_seconds() const;
    // The time limit: writing stops after this sample and the file is
    // finished (the engine goes on running).
    void begin_stop();

    bool recording() const { return writer_.started(); }
    int channels() const { return channels_; }
    // The sample at which the time limit's stop request came, or -1.
    int64_t stop_request_time() const { return stop_request_time_; }

protected:
    // The pins of "Wave Recorder".
    void declare_recorder_pins(InterfaceObjectArray& list);

private:
    void write_frames(int offset, int count);
    void idle(int offset, int count) {}
    int wav_open_for_write();
    void wav_flush();
    void wav_finish(bool audio_thread);
    // A write failed: the take ends there, kept as far as it reached the
    // disk, with one message led by `what` (a text of the program's).
    void take_failed(const char* what, bool audio_thread);
    // The take ended so: kept now, or handed over from the audio thread.
    void end_take(take_keeper::ending how, const char* what, bool audio_thread);
    uint32_t flush_interval() const;

    float* left_ = nullptr;
    float* right_ = nullptr;
    int16_t channels_ = 1;
    uint8_t report_stats_ = 0;
    int16_t format_ = 0;
    uint8_t play_wavefile_ = 1;
    double time_limit_ = 4.0;
    ReplacingFile file_;  // replaces the named file when complete
    take_keeper keeper_{*this, file_};
    uint32_t start_time_ms_ = 0;
    uint64_t frames_written_ = 0;
    std::string file_name_;
    int16_t mode_ = MODE_FILE;
    wav_writer writer_;
    uint64_t frames_left_ = 0;  // until the limit or the largest file
    int64_t stop_request_time_ = -1;
    unit_timer timer_{this, 3};
};

class ug_wave_recorder : public ug_wave_out {
public:
    ug_base* create() override { return new ug_wave_recorder(); }
    void declare_pins(InterfaceObjectArray& list) override { declare_recorder_pins(list); }
};
