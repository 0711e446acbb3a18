/*
 * Records one or two inputs to a WAVE file while the engine runs. `open` starts the take and posts
 * two timer calls: a flush that posts itself again, and one stop at the time limit. `write_frames`
 * appends each block and counts `frames_left_` down; at zero `wav_finish` completes the file and
 * puts it in place. `close` and the destructor finish a take that is still running. Failures meet
 * in `end_take`, which keeps the take at once or, on the audio thread, hands it over.
 */
#include "modules/files/ug_wave_out.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "document/pin_types.h"
#include "engine/kv_audio_master.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kFlushCall = 1;
constexpr int32_t kStopCall = 2;
constexpr const char* kWriteError = "Error writing file";
constexpr const char* kFileHelp =
    "Enter the .WAV filename.  Check the menu 'Audio - Preferences' for the default directory.";

}  // namespace

ug_wave_out::ug_wave_out() {
    set_flag(UGF_VOICE_STOP);
    set_block_routine(&ug_wave_out::idle);
}

ug_wave_out::~ug_wave_out() {
    keeper_.keep();
    wav_finish(false);
}

void ug_wave_out::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Left (Mono)", DR_IN, DT_FSAMPLE, "", "", IO_VOICE_NEUTRAL, "", &left_));
    pin_list_add(list, InterfaceObject(nullptr, "Right", DR_IN, DT_FSAMPLE, "", "", IO_VOICE_NEUTRAL, "", &right_));
    pin_list_add(list, InterfaceObject(&file_name_, "File Name", DR_IN, DT_TEXT, "Wavefile", "wav", IO_FILENAME,
                                       kFileHelp));
    pin_list_add(list, InterfaceObject(&mode_, "Mode", DR_IN, DT_ENUM, "1", "File,Speaker,No Audio", 0,
                                       "'File' mode directs output to a WAV file, 'Speaker' to the default "
                                       "DirectSound device"));
    pin_list_add(list, InterfaceObject(&time_limit_, "Sample Time", DR_PARAMETER, DT_DOUBLE, "4", "", 0,
                                       "Sets length of WAV file, in seconds"));
    pin_list_add(list, InterfaceObject(&play_wavefile_, "Play Wavefile", DR_PARAMETER, DT_BOOL, "1", "", 0,
                                       "Plays sound once it is written to file (only applies to 'File' mode)"));
    pin_list_add(list, InterfaceObject(&report_stats_, "Report Stats", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "After writing to File, shows efficiency statistics"));
    pin_list_add(list, InterfaceObject(&format_, "Format", DR_PARAMETER, DT_ENUM, "0", "16 bit, 32 bit float", 0,
                                       "Sets the file format when recording to disk"));
}

// Without a "Mode" pin `mode_` stays at `MODE_FILE`. The left, right and file name pins keep the
// places the `pin` enum gives them; from pin 3 on the two modules differ.
void ug_wave_out::declare_recorder_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Left (Mono)", DR_IN, DT_FSAMPLE, "", "", IO_VOICE_NEUTRAL, "", &left_));
    pin_list_add(list, InterfaceObject(nullptr, "Right", DR_IN, DT_FSAMPLE, "", "", IO_VOICE_NEUTRAL, "", &right_));
    pin_list_add(list, InterfaceObject(&file_name_, "File Name", DR_IN, DT_TEXT, "Wavefile", "wav", IO_FILENAME,
                                       kFileHelp));
    pin_list_add(list, InterfaceObject(&format_, "Format", DR_PARAMETER, DT_ENUM, "0", "16 bit, 32 bit float", 0,
                                       "Sets the file format when recording to disk"));
    pin_list_add(list, InterfaceObject(&time_limit_, "Time Limit", DR_PARAMETER, DT_DOUBLE, "4", "", 0,
                                       "Sets length of WAV file, in seconds"));
    pin_list_add(list, InterfaceObject(&play_wavefile_, "Play Wavefile", DR_PARAMETER, DT_BOOL, "1", "", 0,
                                       "Plays sound once it is written to file (only applies to 'File' mode)"));
    pin_list_add(list, InterfaceObject(&report_stats_, "Report Stats", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "After writing to File, shows efficiency statistics"));
}

double ug_wave_out::elapsed_seconds() const { return own_clock_ / static_cast<double>(sample_rate()); }

// The samples that make 16384 bits (2048 bytes) of audio: 1024 for 16-bit mono, 512 for 16-bit
// stereo or float mono, 256 for float stereo. `channels_` must be set first; it is 1 or 2, so the
// divisor is never zero.
uint32_t ug_wave_out::flush_interval() const {
    return 16384u / (static_cast<uint32_t>(channels_) * (format_ == 1 ? 32u : 16u));
}

void ug_wave_out::open() {
    ug_base::open();
    frames_written_ = 0;
    stop_request_time_ = -1;
    channels_ = get_plug(PN_RIGHT)->has_real_source() ? 2 : 1;
    set_block_routine(&ug_wave_out::idle);
    // No timer is posted here, so the speaker mode stays idle and has no time limit.
    if (mode_ == MODE_SPEAKER) {
        channels_ = 2;
        return;
    }
    if (mode_ == MODE_FILE && !file_name_.empty()) {
        // Posted before the file is opened. If that fails, the call finds no started writer and
        // does not post itself again.
        timer_.post(own_clock_ + flush_interval(), kFlushCall);
        if (wav_open_for_write() != 0) return;
        // `wav_open_for_write` also returns 0 when the file opened but the writer failed to start,
        // so the writer itself is asked. The unit then stays idle, though the time limit below
        // still runs.
        if (writer_.started()) set_block_routine(&ug_wave_out::write_frames);
    }
    // The time limit, in whole samples (at least one).
    const double limit = std::floor(static_cast<double>(sample_rate()) * time_limit_);
    // Held to 1 .. 2147483647, so the `samples - 1` below cannot go under zero. At 44100 Hz and 4
    // s it is 176400: the stop comes 176399 samples on, and the sample written at the request
    // makes the count whole.
    const uint32_t samples = limit >= 1.0 ? (limit < 2147483647.0 ? static_cast<uint32_t>(limit) : 2147483647u) : 1u;
    if (mode_ == MODE_NO_AUDIO) frames_written_ = samples;
    start_time_ms_ = multimedia_time_ms();
    timer_.post(own_clock_ + samples - 1, kStopCall);
}

int ug_wave_out::wav_open_for_write() {
    std::string path;
    std::vector<std::string> kept;
    const int channels = channels_;
    const bool float_format = format_ == 1;
    const uint32_t rate = static_cast<uint32_t>(sample_rate());
    const auto finish = [channels, float_format, rate](CFile& left) {
        return wav_writer::finish_leftover(left, channels, float_format, rate);
    };
    const bool opened = master_ && master_->open_take(file_, file_name_, "wav", finish, &kept, &path);
    // Reported before `opened` is looked at, so the user learns of a recovered take even when the
    // new one cannot start.
    for (const std::string& name : kept) report_error("An unfinished take was kept as " + name);
    if (!opened) {
        report_error("File open error : " + path);
        return 1;
    }
    frames_left_ = writer_.max_frames();
    if (!writer_.start(&file_, channels_, format_ == 1, static_cast<uint32_t>(sample_rate())))
        take_failed(kWriteError, false);
    return 0;
}

// The writer drops the take and the routine goes idle before the keeper gets the file, so no later
// block is appended to it.
void ug_wave_out::take_failed(const char* what, bool audio_thread) {
    writer_.discard();
    set_block_routine(&ug_wave_out::idle);
    end_take(take_keeper::ending::unfinished, what, audio_thread);
}

// `audio_thread` is true on the way from `write_frames` and `wav_flush`, false from `open`,
// `close` and the destructor. Only the latter may wait for the disk.
void ug_wave_out::end_take(take_keeper::ending how, const char* what, bool audio_thread) {
    if (audio_thread)
        keeper_.hand_over(how, what);
    else
        keeper_.keep_now(how, what);
}

void ug_wave_out::write_frames(int offset, int count) {
    // After a stop request 1 frame is left, so a block of 64 writes 1 sample and ignores 63.
    const uint64_t n = static_cast<uint64_t>(count) < frames_left_ ? static_cast<uint64_t>(count) : frames_left_;
    if (!writer_.append(left_ + offset, right_ + offset, static_cast<int>(n))) {
        take_failed(kWriteError, true);
        return;
    }
    frames_left_ -= n;
    if (frames_left_ > 0) return;
    // Running out without a stop request can only mean the size limit, as `begin_stop` sets the
    // time before it shortens the count.
    if (stop_request_time_ < 0) report_error("The WAVE file has reached its largest size (4 GB); recording stopped");
    wav_finish(true);
    set_sleep_routine();
}

void ug_wave_out::wav_flush() {
    // Ends the chain of flush calls once no take is running.
    if (!writer_.started()) return;
    if (!writer_.flush()) {
        take_failed(kWriteError, true);
        return;
    }
    timer_.post(own_clock_ + flush_interval(), kFlushCall);
}

void ug_wave_out::begin_stop() {
    // Noted even when nothing is being recorded. The count is only ever lowered, so a take already
    // at its last frame is not lengthened.
    stop_request_time_ = own_clock_;
    // The sample of the request is the last one written.
    if (writer_.started() && frames_left_ > 1) frames_left_ = 1;
}

void ug_wave_out::handle_event(ug_event* e) {
    if (unit_timer::is_timer_event(*e)) {
        if (e->parm1 == kFlushCall)
            wav_flush();
        else if (e->parm1 == kStopCall)
            begin_stop();
        return;
    }
    ug_base::handle_event(e);
}

void ug_wave_out::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* to = c ? c->to : nullptr;
    const int pin = to ? to->get_index() : -1;
    // Pin 2 is "File Name"; pin 3 is "Mode" on "Audio Out" but "Format" on "Wave Recorder". The
    // first samples are left out because the initial values arrive then.
    if (own_clock_ > 5 && (pin == 2 || pin == 3)) report_error("For change to take effect, Restart sound");
    ug_base::on_plug_state_change(time, c, state);
}

// At the time limit (audio thread) or at close. A take that misses the
// file is kept where it cannot hold up the audio thread.
void ug_wave_out::wav_finish(bool audio_thread) {
    if (!writer_.started()) return;
    if (writer_.frames_taken() == 0) {
        // No sample: the file of the last take stays.
        writer_.discard();
        file_.Abandon();
        return;
    }
    // Flushed before the frame count is read and the header finished, so both cover the samples
    // still held back.
    if (!writer_.flush()) {
        take_failed(kWriteError, audio_thread);
        return;
    }
    frames_written_ = writer_.frames_written();
    if (!writer_.finish()) {
        take_failed("Error writing file header", audio_thread);
        return;
    }
    // The take is whole at this point and only failed to replace the named file, hence `missed`
    // and not `unfinished`.
    if (!file_.Place()) end_take(take_keeper::ending::missed, kWriteError, audio_thread);
}

void ug_wave_out::close() {
    // A take handed over by the audio thread is dealt with first, since `wav_finish` may give the
    // same keeper another ending.
    keeper_.keep();
    wav_finish(false);
    timer_.cancel();
    if (report_stats_ && (mode_ == MODE_FILE || mode_ == MODE_NO_AUDIO)) {
        const double audio = elapsed_seconds();
        // Efficiency compares audio time with clock time: 4 s rendered in 0.5 s shows 800%. A
        // measured time of zero shows 0 instead of dividing by it.
        const double real = static_cast<double>(multimedia_time_ms() - start_time_ms_) * 0.001;
        char text[160];
        std::snprintf(text, sizeof text, "%.1f seconds of sound rendered in %.2f s.  Efficiency = %.2f%%\n", audio,
                      real, real > 0.0 ? audio / real * 100.0 : 0.0);
        report_error(text);
    }
    ug_base::close();
}
