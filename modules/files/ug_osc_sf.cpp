#include "modules/files/ug_osc_sf.h"

#include <algorithm>
#include <cmath>

#include "document/cug.h"
#include "document/pin_types.h"
#include "engine/kv_audio_master.h"
#include "modules/dsp/gate_runs.h"
#include "modules/files/pitch_steps.h"
#include "modules/files/soundfont_source.h"

namespace {
constexpr const char* kBankHelp =
    "Provides external choice of bank. NOTE: Changing bank via external control only works while audio engine is "
    "running";
constexpr const char* kPatchHelp =
    "Provides external choice of patch. NOTE: Changing patch via external control only works while audio engine is "
    "running";
}  // namespace

ug_osc_sf::ug_osc_sf() { set_block_routine(&ug_osc_sf::silence_routine); }

void ug_osc_sf::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&file_text_, "Unused", DR_PARAMETER, DT_TEXT, "", "sf2", 0x112,
                                       "A Soundfont-2 (*.sf2) file. (Use a 'Audio In' module for wave files, *.wav)"));
    pin_list_add(list, InterfaceObject(&bank_value_, "Bank", DR_IN, DT_ENUM, "0", "1,2,3", 0, kBankHelp));
    pin_list_add(list, InterfaceObject(&patch_value_, "Patch", DR_IN, DT_ENUM, "0", "1,2,3", 0, kPatchHelp));
    pin_list_add(list, InterfaceObject(nullptr, "Gate", DR_IN, DT_FSAMPLE, "0", "", 0x1,
                                       "Triggers the sample when greater then 0 V ", &gate_in_));
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_IN, DT_FSAMPLE, "5", "100, 0, 10, 0", 0x1,
                                       "1 Volt per Octave, 5V = Middle A", &pitch_in_));
    pin_list_add(list, InterfaceObject(nullptr, "Velocity", DR_IN, DT_FSAMPLE, "8", "100, 0, 10, 0", 0x1,
                                       "Chooses between velocity-split samples in soundfont file (if any)",
                                       &velocity_in_));
    pin_list_add(list, InterfaceObject(nullptr, "Left (mono)", DR_OUT, DT_FSAMPLE, "", "", 0, "", &left_));
    pin_list_add(list, InterfaceObject(nullptr, "Right", DR_OUT, DT_FSAMPLE, "", "", 0, "", &right_));
    pin_list_add(list, InterfaceObject(&ignore_program_change_, "Ignore Program Change", DR_PARAMETER, DT_BOOL, "1",
                                       "", 0,
                                       "Prevents this control responding to patch changes from 'Patch Select' module"));
}

ug_osc_sf* ug_osc_sf::first_voice() {
    auto* f = dynamic_cast<ug_osc_sf*>(get_original());
    return f ? f : this;
}

soundfont_source* ug_osc_sf::source() { return dynamic_cast<soundfont_source*>(document()); }

void ug_osc_sf::set_first_rom_flag(int32_t flag) {
    ug_osc_sf* f = first_voice();
    if (f->rom_flag() == flag) return;
    f->set_rom_flag(flag);
    request_gui_update();
}

void ug_osc_sf::open() {
    ug_base::open();
    set_interpolation_table(&sinc_interpolation_pairs());
    hold_bank_of(source());
    playing_ = false;
    select_routine();
}

int ug_osc_sf::pitch_to_key(float pitch) {
    const double k = std::floor((static_cast<double>(pitch) - 0.5) * 120.0 + 69.5);
    return k >= 0.0 ? static_cast<int>(std::min(k, 127.0)) : 0;  // not a number: 0
}

int ug_osc_sf::value_to_velocity(float value) {
    const double v = std::trunc(static_cast<double>(value) * 127.0);
    return v >= 0.0 ? static_cast<int>(std::min(v, 127.0)) : 0;  // not a number: 0
}

uint32_t ug_osc_sf::step_for_pitch(float pitch) const {
    return step_for_ratio(std::exp2((static_cast<double>(pitch) - root_pitch_) * 10.0) * rate_ratio_);
}

bool ug_osc_sf::gate_streams() const { return get_plug(PN_GATE)->get_state() == ST_RUN; }
bool ug_osc_sf::pitch_streams() const { return get_plug(PN_PITCH)->get_state() == ST_RUN; }

void ug_osc_sf::on_gui_message(int32_t code, int32_t value) {
    if (code == kSelectionChanged) {
        soundfont_source* s = source();
        if (!bank() || !s) return;
        read_soundfont_choice(s, [this](const soundfont_choice& c) {
            bank()->sf2_set_bank(0, c.banks[0]);
            bank()->sf2_set_program(0, c.programs[0]);
        });
        request_gui_update();
    } else if (code == kBankLoaded) {
        end_voice();
        hold_bank_of(source(), master() ? master()->application() : nullptr);
    } else {
        ug_base::on_gui_message(code, value);
    }
}

void ug_osc_sf::on_program_change(int32_t channel, int32_t program) {
    first_voice()->set_rom_flag(0);
    if (bank()) bank()->sf2_set_program(channel, program);
    request_gui_update();
}

void ug_osc_sf::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    UPlug* to = c ? c->to : nullptr;
    if (to == get_plug(PN_GATE)) {
        if (state == ST_RUN)
            set_block_routine(&ug_osc_sf::gate_splitter);
        else
            gate_change(get_plug(PN_GATE)->get_value());
        select_routine();
    } else if (to == get_plug(PN_PITCH)) {
        select_routine();
    } else if (to == get_plug(PN_BANK)) {
        first_voice()->set_rom_flag(0);
        if (bank()) bank()->sf2_set_bank(0, bank_value_);
        request_gui_update();
        if (playing_) restart();
        return;
    } else if (to == get_plug(PN_PATCH)) {
        on_program_change(0, patch_value_);
        if (playing_) restart();
        return;
    }
    ug_base::on_plug_state_change(time, c, state);
}

void ug_osc_sf::gate_change(float value) {
    gate_flag_ = value > 0.0f ? 1 : 0;
    if (gate_flag_)
        start_note(get_plug(PN_PITCH)->get_value(), get_plug(PN_VELOCITY)->get_value());
}

void ug_osc_sf::start_note(float pitch, float velocity) {
    if (!bank()) return;
    wake();
    soundfont_start_zone(0, pitch_to_key(pitch), value_to_velocity(velocity));
    if (!zone() || is_rom()) {
        if (zone()) set_first_rom_flag(1);
        clear_zone();
        if (playing_) {
            get_plug(PN_LEFT)->set_pin_state(own_clock_, ST_STOP);
            get_plug(PN_RIGHT)->set_pin_state(own_clock_, ST_STOP);
        }
        playing_ = false;
        select_routine();
        return;
    }
    set_first_rom_flag(0);
    playing_ = true;
    get_plug(PN_LEFT)->set_pin_state(own_clock_, ST_RUN);
    get_plug(PN_RIGHT)->set_pin_state(own_clock_, ST_RUN);
    const Jzone* z = zone();
    const int16_t root_key = z->get_generator(SF2_ROOT_KEY);
    const int root = root_key >= 0 ? root_key : sample_header()->original_pitch;
    const double tune = (z->get_generator(SF2_FINE_TUNE) + sample_header()->pitch_correction) * 0.01 +
                        z->get_generator(SF2_COARSE_TUNE);
    root_pitch_ = static_cast<float>(0.5 + (root - 69 - tune) / 120.0);
    rate_ratio_ = static_cast<double>(sample_header()->sample_rate) / sample_rate();
    set_step(step_for_pitch(get_plug(PN_PITCH)->get_value()));
    set_phase(0u - step());
    select_routine();
}

void ug_osc_sf::end_voice() {
    if (playing_) {
        get_plug(PN_LEFT)->set_pin_state(own_clock_, ST_STOP);
        get_plug(PN_RIGHT)->set_pin_state(own_clock_, ST_STOP);
    }
    playing_ = false;
    clear_zone();
    select_routine();
}

void ug_osc_sf::restart() {
    end_voice();
    start_note(get_plug(PN_PITCH)->get_value(), get_plug(PN_VELOCITY)->get_value());
}

void ug_osc_sf::select_routine() {
    if (!playing_) {
        sound_ = &ug_osc_sf::silence_sound;
    } else if (pitch_streams()) {
        sound_ = &ug_osc_sf::play<true>;
    } else {
        set_step(step_for_pitch(get_plug(PN_PITCH)->get_value()));
        sound_ = &ug_osc_sf::play<false>;
    }
    if (gate_streams()) {
        set_block_routine(&ug_osc_sf::gate_splitter);
    } else if (!playing_) {
        reset_static_countdown();
        set_block_routine(&ug_osc_sf::silence_routine);
    } else {
        set_block_routine(sound_);
    }
}

// ---- block routines -----------------------------------------------------------------

void ug_osc_sf::gate_splitter(int offset, int count) {
    const uint32_t start = own_clock_;
    const float* gate = gate_in_ + offset;
    int i = 0;
    while (i < count) {
        const bool high = gate_flag_ != 0;
        const int j = gate_run_end(gate, i, count, high);
        if (j > i) {
            own_clock_ = start + static_cast<uint32_t>(i);
            (this->*sound_)(offset + i, j - i);
        }
        i = j;
        if (i < count) {
            gate_flag_ = high ? 0 : 1;
            if (gate_flag_) {
                // Pitch and velocity of the rise sample choose the zone.
                own_clock_ = start + static_cast<uint32_t>(i);
                start_note(pitch_in_[offset + i], velocity_in_[offset + i]);
            }
        }
    }
    own_clock_ = start;
}

void ug_osc_sf::silence_sound(int offset, int count) {
    std::fill_n(left_ + offset, count, 0.0f);
    std::fill_n(right_ + offset, count, 0.0f);
}

void ug_osc_sf::silence_routine(int offset, int count) {
    if (static_countdown_ <= 0) {
        sleep_routine(offset, count);
        return;
    }
    silence_sound(offset, count);
    static_countdown_ -= count;
}

template <bool StreamingPitch>
void ug_osc_sf::play(int offset, int count) {
    constexpr int kChunk = 64;
    float* left = left_ + offset;
    float* right = right_ + offset;
    const float* pitch = pitch_in_ + offset;
    const bool held = gate_flag_ != 0;
    uint32_t steps[kChunk];
    float level = 1.0f;  // no envelope: the values as they are
    for (int i = 0; i < count; i += kChunk) {
        const int n = std::min(kChunk, count - i);
        if constexpr (StreamingPitch) {
            pitch_steps(pitch + i, n, root_pitch_, rate_ratio_, steps, [this](float v) { return step_for_pitch(v); });
        }
        // The right output takes the main sample of a stereo pair.
        const int played = sf_render(held, StreamingPitch ? steps : nullptr, n, level, 0.0f, right + i, left + i);
        if (played < n) {
            const int at = i + played;
            const uint32_t start = own_clock_;
            own_clock_ = start + static_cast<uint32_t>(at);
            end_voice();
            own_clock_ = start;
            std::fill(left + at, left + count, 0.0f);
            std::fill(right + at, right + count, 0.0f);
            return;
        }
    }
}
