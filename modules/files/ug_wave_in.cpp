/*
 * Streams a WAVE file to two outputs, resampled to the engine's rate. In file mode `gate_splitter`
 * cuts each block at the gate's edges and hands the pieces to the routine in `sound_`: `play`
 * while a file sounds, `idle_routine` otherwise. A rising edge goes to `start_playback`, which
 * rewinds the reader and fills `buffer_`; `play` then moves `index_` and `phase_` through that
 * buffer and calls `refill` at the end mark. The splitter sets `own_clock_` to the start of each
 * piece, so pin states sent from inside a piece carry the exact sample. `open` must have set
 * `table_` before anything plays.
 */
#include "modules/files/ug_wave_in.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/cfile.h"
#include "document/file_services.h"
#include "document/pin_types.h"
#include "engine/engine_application.h"
#include "engine/kv_audio_master.h"
#include "modules/dsp/gate_runs.h"
#include "modules/files/pitch_steps.h"
#include "modules/files/sinc_interpolate.h"

namespace {
constexpr const char* kFileHelp =
    "Enter the .WAV filename.  Check the menu 'Audio - Preferences' for the default directory.";
}

ug_wave_in::ug_wave_in() { set_block_routine(&ug_wave_in::silent_routine); }

// The order must match the `pin` enum, since the plugs are reached by those numbers. "Mode" comes
// after these five, so that both modules share the same numbers; a "Wave Player" has no such pin
// and stays at `mode_` 0, file playback.
void ug_wave_in::declare_player_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Gate", DR_IN, DT_FSAMPLE, "1", "", IO_INPUT_MARK,
                                       "Triggers wave file playback", &gate_in_));
    pin_list_add(list, InterfaceObject(nullptr, "Pitch Shift", DR_IN, DT_FSAMPLE, "5", "100, 0, 10, 0", IO_INPUT_MARK,
                                       "1 Volt per Octave, 5V = Original Pitch", &pitch_in_));
    pin_list_add(list, InterfaceObject(nullptr, "Left Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &left_));
    pin_list_add(list, InterfaceObject(nullptr, "Right Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &right_));
    pin_list_add(list, InterfaceObject(&file_name_, "File Name", DR_IN, DT_TEXT, "Wavefile", "wav", IO_FILENAME,
                                       kFileHelp));
}

void ug_wave_in::declare_pins(InterfaceObjectArray& list) {
    declare_player_pins(list);
    pin_list_add(list, InterfaceObject(&mode_, "Mode", DR_IN, DT_ENUM, "1", "File,Soundcard In", 0,
                                       "Selects either live audio or Wave file playback"));
}

namespace {
// The ratio is 1 at pitch 0.5 with equal rates, a step of 0x1000000 (one frame a sample). A 22050
// Hz file in a 44100 Hz engine gives 0x800000 there, and pitch 0.6, one octave up, brings it back
// to 0x1000000.
uint32_t pitch_step(float pitch, double file_rate, double engine_rate) {
    return interpolation_step(std::exp2((static_cast<double>(pitch) - 0.5) * 10.0) * file_rate / engine_rate);
}
}  // namespace

uint32_t ug_wave_in::step_for_pitch(float pitch) const {
    return pitch_step(pitch, static_cast<double>(reader_.sample_rate()), static_cast<double>(sample_rate()));
}

void ug_wave_in::open() {
    ug_base::open();
    opened_at_ = own_clock_;
    table_ = &sinc_interpolation_pairs();
    file_mode_ = mode_ == 0;
    if (!file_mode_) {
        // No sound card inside the plug-in: silence, outputs stopped.
        get_plug(PN_LEFT)->set_pin_state(own_clock_, ST_STOP);
        get_plug(PN_RIGHT)->set_pin_state(own_clock_, ST_STOP);
        reset_static_countdown();
        set_block_routine(&ug_wave_in::silent_routine);
        return;
    }
    wav_load();
    select_file_routines();
}

// The gate is watched even with no file loaded; `start_playback` then does nothing. After a change
// of file during a high gate the new file waits for the next rising edge, as `gate_state_` is left
// alone.
void ug_wave_in::select_file_routines() {
    set_block_routine(&ug_wave_in::gate_splitter);
    sound_ = &ug_wave_in::idle_routine;
    reset_static_countdown();
}

bool ug_wave_in::wav_load() {
    if (file_name_ == last_loaded_name_) return true;
    // Forgotten before the attempt, so a load that fails is tried again when the same name comes
    // back. An empty name counts as success with the reader closed.
    last_loaded_name_.clear();
    reader_.close();
    if (file_name_.empty()) return true;
    engine_application* app = master_ ? master_->application() : nullptr;
    FileServices* files = app ? app->files() : nullptr;
    std::unique_ptr<CFile> file =
        files ? files->OpenEmbeddedOrDiskFile(file_name_, "wav",
                                              CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)
              : nullptr;
    const wav_reader::load_result r = reader_.wav_load(std::move(file));
    if (r != wav_reader::WAV_LOADED) {
        report_error(wav_reader::message(r, file_name_));
        return false;
    }
    last_loaded_name_ = file_name_;
    return true;
}

void ug_wave_in::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* to = c ? c->to : nullptr;
    const int pin = to ? to->get_index() : -1;
    if (pin == PN_MODE) {
        if (own_clock_ > 5 && !has_flag(UGF_CLONE)) report_error("For change to take effect, Restart sound");
    } else if (pin == PN_FILE_NAME) {
        // The initial value is the name open() has loaded (or reported).
        if (file_mode_ && time > opened_at_) {
            // Asked before the load, because both branches below set `sound_` to idle and the
            // outputs must be told to stop only if they were running.
            const bool was_playing = playing();
            if (wav_load()) {
                select_file_routines();
            } else {
                set_block_routine(&ug_wave_in::idle_routine);
                sound_ = &ug_wave_in::idle_routine;
                reset_static_countdown();
            }
            if (was_playing && !playing()) {
                get_plug(PN_LEFT)->set_pin_state(time, ST_STOP);
                get_plug(PN_RIGHT)->set_pin_state(time, ST_STOP);
            }
        }
    } else if (pin == PN_GATE) {
        // At least 1, so the splitter scans the gate at its next call even if the pin has merely
        // changed once.
        gate_stream_state_ = std::max(state, 1);
        if (file_mode_) set_block_routine(&ug_wave_in::gate_splitter);
    } else if (pin == PN_PITCH) {
        if (reader_.is_open()) {
            pitch_stream_state_ = state;
            step_ = step_for_pitch(get_plug(PN_PITCH)->get_value());
        }
    }
    ug_base::on_plug_state_change(time, c, state);
}

// ---- playback -------------------------------------------------------------------

void ug_wave_in::start_playback() {
    if (!reader_.is_open()) return;
    const uint32_t t = own_clock_;
    const int channels = reader_.channels();
    reader_.rewind();
    set_block_routine(&ug_wave_in::gate_splitter);
    // Chosen before the first `refill`, which sets it back to idle when the file has no data.
    sound_ = channels == 1 ? &ug_wave_in::play<1> : &ug_wave_in::play<2>;
    phase_ = 0;
    // `refill` moves the buffer's last 8 frames to its front as history. Clearing 16 floats covers
    // 8 stereo frames, so nothing of an earlier playback leaks into the first samples.
    std::fill(buffer_ + kBufferSize - 16, buffer_ + kBufferSize, 0.0f);
    if (!refill()) {
        get_plug(PN_LEFT)->set_pin_state(t, ST_STOP);
        get_plug(PN_RIGHT)->set_pin_state(t, ST_STOP);
        return;
    }
    // Set after `refill`, which subtracts from whatever `index_` held. The file's first frame lies
    // behind the history, at float 8 for mono and 16 for stereo. The end mark keeps the 4 frames
    // after the current one inside the buffer: 4092 for mono, 4088 for stereo.
    index_ = kHistory * channels;
    end_mark_ = kBufferSize - 4 * channels;
    get_plug(PN_LEFT)->set_pin_state(t, ST_RUN);
    get_plug(PN_RIGHT)->set_pin_state(t, ST_RUN);
    step_ = step_for_pitch(get_plug(PN_PITCH)->get_value());
}

bool ug_wave_in::refill() {
    if (reader_.exhausted()) {
        sound_ = &ug_wave_in::idle_routine;
        reset_static_countdown();
        return false;
    }
    const int channels = reader_.channels();
    const int history = kHistory * channels;
    // The interpolation looks 3 frames back, so the old tail has to precede the new data. In mono
    // an `index_` of 4092 becomes 4092 - 4088 = 4, still on the same frame.
    std::memmove(buffer_, buffer_ + kBufferSize - history, sizeof(float) * static_cast<size_t>(history));
    const int room = kBufferSize - history;
    // The gate is read once for each fill: when it falls, frames already buffered still play, and
    // the change reaches the reader at the next fill.
    const size_t frames = reader_.read_frames(buffer_ + history, static_cast<size_t>(room / channels), gate_state_ != 0);
    // After a short read the rest is silence that `play` runs through; the sound ends at the
    // refill that finds the reader exhausted.
    std::fill(buffer_ + history + static_cast<int>(frames) * channels, buffer_ + kBufferSize, 0.0f);
    index_ -= room;
    return true;
}

// `at` counts from the start of the run, where `own_clock_` stands. Samples before it are already
// written and stay.
void ug_wave_in::finish_run(int offset, int at, int count) {
    get_plug(PN_LEFT)->set_pin_state(own_clock_ + static_cast<uint32_t>(at), ST_STOP);
    get_plug(PN_RIGHT)->set_pin_state(own_clock_ + static_cast<uint32_t>(at), ST_STOP);
    std::fill(left_ + offset + at, left_ + offset + count, 0.0f);
    std::fill(right_ + offset + at, right_ + offset + count, 0.0f);
}

// Works in chunks of 64, the size of `steps`, and splits each into stretches that cannot reach the
// end mark, so the interpolator runs without checking bounds.
template <int Channels>
void ug_wave_in::play(int offset, int count) {
    constexpr int kChunk = 64;
    const bool streams = pitch_stream_state_ == ST_RUN;
    uint32_t steps[kChunk];
    sinc_run run;  // no level: the values as they are
    for (int i = 0; i < count; i += kChunk) {
        const int n = std::min(kChunk, count - i);
        if (streams) {
            const double file_rate = reader_.sample_rate(), engine_rate = sample_rate();
            pitch_steps(pitch_in_ + offset + i, n, 0.5, file_rate / engine_rate, steps,
                        [&](float v) { return pitch_step(v, file_rate, engine_rate); });
        }
        for (int j = 0; j < n;) {
            // Whole frames to the end mark; a step that reaches it refills.
            const int64_t room = (end_mark_ - index_ + Channels - 1) / Channels;
            const uint32_t* st = streams ? steps + j : nullptr;
            int stretch = sinc_steps_within(room, phase_, step_, st, n - j);
            run.phase = phase_;
            run.step = step_;
            run.steps = st;
            // The next step may reach the mark, so it is taken here by hand. Mono, `index_` 4091,
            // phase 0x800000, step 0x1000000: p is 0x1800000, the phase stays 0x800000, `index_`
            // becomes 4092 and the refill brings it to 4. The one sample is then played with a
            // zero step, since its step is already taken.
            if (stretch == 0) {
                if (streams) step_ = steps[j];
                const uint32_t p = phase_ + step_;
                phase_ = p & 0xFFFFFFu;
                index_ += Channels * static_cast<int>(p >> 24);
                if (index_ >= end_mark_ && !refill()) {
                    finish_run(offset, i + j, count);
                    return;
                }
                stretch = 1;
                run.phase = phase_;
                run.step = 0;
                run.steps = nullptr;
            }
            float* l = left_ + offset + i + j;
            float* r = right_ + offset + i + j;
            const float* at = buffer_ + index_;
            const float* next = Channels == 1 ? sinc_play_mono(*table_, at, run, stretch, l, r)
                                              : sinc_play_frames(*table_, at, run, stretch, l, r);
            index_ = static_cast<int>(next - buffer_);
            phase_ = run.phase;
            j += stretch;
        }
        if (streams) step_ = steps[n - 1];
    }
}

// With a low gate that rises at sample 30 of 96, `sound_` runs for 30 samples, `start_playback` is
// called with the clock 30 further on, and the new `sound_` runs for the other 66. A falling edge
// only changes `gate_state_`: the file plays on.
void ug_wave_in::gate_splitter(int offset, int count) {
    if (gate_stream_state_ == 0) {
        (this->*sound_)(offset, count);
        return;
    }
    const uint32_t start = own_clock_;
    const float* gate = gate_in_ + offset;
    int i = 0;
    while (i < count) {
        const bool high = gate_state_ != 0;
        const int j = gate_run_end(gate, i, count, high);
        if (j > i) {
            own_clock_ = start + static_cast<uint32_t>(i);
            (this->*sound_)(offset + i, j - i);
        }
        i = j;
        if (i < count) {
            gate_state_ = high ? 0 : 1;
            if (gate_state_) {
                own_clock_ = start + static_cast<uint32_t>(i);
                start_playback();
            }
        }
    }
    own_clock_ = start;
    // A single change needs one scan; a higher value keeps the splitter scanning at each call.
    if (gate_stream_state_ == 1) gate_stream_state_ = 0;
}

void ug_wave_in::idle_routine(int offset, int count) {
    if (static_countdown_ > 0) {
        std::fill(left_ + offset, left_ + offset + count, 0.0f);
        std::fill(right_ + offset, right_ + offset + count, 0.0f);
    }
    // The countdown runs only with a settled gate. Sleeping while the gate streams would miss its
    // next edge.
    if (gate_stream_state_ == 0) {
        static_countdown_ -= count;
        if (static_countdown_ <= 0) set_sleep_routine();
    }
}

void ug_wave_in::silent_routine(int offset, int count) {
    if (static_countdown_ <= 0) {
        sleep_routine(offset, count);
        return;
    }
    std::fill(left_ + offset, left_ + offset + count, 0.0f);
    std::fill(right_ + offset, right_ + offset + count, 0.0f);
    static_countdown_ -= count;
}

// The header's `playing()` names both versions, but the body is only here, so they are
// instantiated for the other sources.
template void ug_wave_in::play<1>(int, int);
template void ug_wave_in::play<2>(int, int);
