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
#include "modules/files/sinc_interpolate.h"

namespace {
constexpr const char* kFileHelp =
    "Enter the .WAV filename.  Check the menu 'Audio - Preferences' for the default directory.";
}

ug_wave_in::ug_wave_in() { set_block_routine(&ug_wave_in::silent_routine); }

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

uint32_t ug_wave_in::step_for_pitch(float pitch) const {
    const double ratio = std::exp2((static_cast<double>(pitch) - 0.5) * 10.0) *
                         static_cast<double>(reader_.sample_rate()) / static_cast<double>(sample_rate());
    return interpolation_step(ratio);
}

void ug_wave_in::open() {
    ug_base::open();
    opened_at_ = own_clock_;
    table_ = get_sinc_interpolation_table();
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

void ug_wave_in::select_file_routines() {
    set_block_routine(&ug_wave_in::gate_splitter);
    sound_ = &ug_wave_in::idle_routine;
    reset_static_countdown();
}

bool ug_wave_in::wav_load() {
    if (file_name_ == last_loaded_name_) return true;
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
    sound_ = channels == 1 ? &ug_wave_in::play_mono : &ug_wave_in::play_stereo;
    phase_ = 0;
    std::fill(buffer_ + kBufferSize - 16, buffer_ + kBufferSize, 0.0f);
    if (!refill()) {
        get_plug(PN_LEFT)->set_pin_state(t, ST_STOP);
        get_plug(PN_RIGHT)->set_pin_state(t, ST_STOP);
        return;
    }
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
    std::memmove(buffer_, buffer_ + kBufferSize - history, sizeof(float) * static_cast<size_t>(history));
    const int room = kBufferSize - history;
    const size_t frames = reader_.read_frames(buffer_ + history, static_cast<size_t>(room / channels), gate_state_ != 0);
    std::fill(buffer_ + history + static_cast<int>(frames) * channels, buffer_ + kBufferSize, 0.0f);
    index_ -= room;
    return true;
}

float ug_wave_in::interpolate(int index) const {
    return static_cast<float>(sinc_interpolate_sum(table_, buffer_ + index, reader_.channels(), phase_) *
                              (1.0 / 1048576.0));
}

void ug_wave_in::finish_run(int offset, int at, int count) {
    get_plug(PN_LEFT)->set_pin_state(own_clock_ + static_cast<uint32_t>(at), ST_STOP);
    get_plug(PN_RIGHT)->set_pin_state(own_clock_ + static_cast<uint32_t>(at), ST_STOP);
    std::fill(left_ + offset + at, left_ + offset + count, 0.0f);
    std::fill(right_ + offset + at, right_ + offset + count, 0.0f);
}

void ug_wave_in::play_mono(int offset, int count) {
    const bool streams = pitch_stream_state_ == ST_RUN;
    for (int i = 0; i < count; ++i) {
        if (streams) step_ = step_for_pitch(pitch_in_[offset + i]);
        const uint32_t p = phase_ + step_;
        phase_ = p & 0xFFFFFFu;
        index_ += static_cast<int>(p >> 24);
        if (index_ >= end_mark_ && !refill()) {
            finish_run(offset, i, count);
            return;
        }
        const float v = interpolate(index_);
        left_[offset + i] = v;
        right_[offset + i] = v;
    }
}

void ug_wave_in::play_stereo(int offset, int count) {
    const bool streams = pitch_stream_state_ == ST_RUN;
    for (int i = 0; i < count; ++i) {
        if (streams) step_ = step_for_pitch(pitch_in_[offset + i]);
        const uint32_t p = phase_ + step_;
        phase_ = p & 0xFFFFFFu;
        index_ += 2 * static_cast<int>(p >> 24);
        if (index_ >= end_mark_ && !refill()) {
            finish_run(offset, i, count);
            return;
        }
        left_[offset + i] = interpolate(index_);
        right_[offset + i] = interpolate(index_ + 1);
    }
}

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
    if (gate_stream_state_ == 1) gate_stream_state_ = 0;
}

void ug_wave_in::idle_routine(int offset, int count) {
    if (static_countdown_ > 0) {
        std::fill(left_ + offset, left_ + offset + count, 0.0f);
        std::fill(right_ + offset, right_ + offset + count, 0.0f);
    }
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
