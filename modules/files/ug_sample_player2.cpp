/*
 * Turns MIDI notes into enveloped stereo sample playback, one note per voice. Messages pass a
 * channel filter before the base class decodes them; a note on picks a zone, copies its envelope
 * times and tuning, and installs the play routine. That routine cuts its block at the envelope's
 * segment ends and lets the envelope move on between runs. When the sample or the envelope ends,
 * the voice is given back, and a finishing block and a silent countdown lead to sleep. Bank and
 * patch pins and the ROM flag go through the first voice.
 */
#include "modules/files/ug_sample_player2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/cug.h"
#include "document/pin_types.h"
#include "engine/kv_audio_master.h"
#include "engine/voice.h"
#include "modules/files/soundfont_source.h"

namespace {
constexpr const char* kBankHelp =
    "Provides external choice of bank. NOTE: Changing bank via external control only works while audio engine is "
    "running";
constexpr const char* kPatchHelp =
    "Provides external choice of patch. NOTE: Changing patch via external control only works while audio engine is "
    "running";
constexpr const char* kFileHelp = "A Soundfont-2 (*.sf2) file. (Use a 'Audio In' module for wave files, *.wav)";
}  // namespace

ug_sample_player2::ug_sample_player2() { set_block_routine(&ug_sample_player2::silence_routine); }

ug_sample_player2::~ug_sample_player2() = default;

// The order must match the pin enum, since get_plug(PN_LEFT) and the like find a pin by its
// position.
void ug_sample_player2::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Left Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &left_));
    pin_list_add(list, InterfaceObject(nullptr, "Right Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &right_));
    pin_list_add(list, InterfaceObject(&bank_value_, "Bank", DR_IN, DT_ENUM, "0", "1,2,3", 0, kBankHelp));
    pin_list_add(list, InterfaceObject(&patch_value_, "Patch", DR_IN, DT_ENUM, "0", "1,2,3", 0, kPatchHelp));
}

void ug_sample_player::declare_pins(InterfaceObjectArray& list) {
    ug_notesource::declare_pins(list);
    pin_list_add(list, InterfaceObject(&file_name_, "File Name", DR_IN, DT_TEXT, "SoundFont", "sf2", IO_FILENAME,
                                       kFileHelp));
    pin_list_add(list, InterfaceObject(nullptr, "Left Out", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Right Out", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
}

ug_sample_player2* ug_sample_player2::first_voice() {
    auto* f = dynamic_cast<ug_sample_player2*>(get_original());
    return f ? f : this;
}

soundfont_source* ug_sample_player2::source() { return dynamic_cast<soundfont_source*>(document()); }

// The flag lives on the first voice, so the voices share one value. An unchanged flag returns
// early, which spares a GUI update on every note.
void ug_sample_player2::set_first_rom_flag(int32_t flag) {
    ug_sample_player2* f = first_voice();
    if (f->rom_flag() == flag) return;
    f->set_rom_flag(flag);
    request_gui_update();
}

void ug_sample_player2::open() {
    ug_notesource::open();
    // A new voice starts from the first voice's bend; note_on later replaces it with the value of
    // the note's channel.
    bend_ = first_voice()->bend_;
    env_state_ = ENV_IDLE;
    level_ = 0.0f;
    set_interpolation_table(&sinc_interpolation_pairs());
    hold_bank_of(source());
    set_block_routine(&ug_sample_player2::silence_routine);
}

void ug_sample_player2::on_gui_message(int32_t code, int32_t value) {
    if (code == kSelectionChanged) {
        soundfont_source* s = source();
        if (!bank() || !s) return;
        read_soundfont_choice(s, [this](const soundfont_choice& c) {
            for (int ch = 0; ch < SoundFontBank::kChannels; ++ch) {
                bank()->sf2_set_bank(ch, c.banks[ch]);
                bank()->sf2_set_program(ch, c.programs[ch]);
            }
        });
        request_gui_update();
    } else if (code == kBankLoaded) {
        // The zone's pointers lead into the old bank's samples, so the voice must end before that
        // bank is given up.
        end_of_voice();
        hold_bank_of(source(), master() ? master()->application() : nullptr);
    } else {
        ug_notesource::on_gui_message(code, value);
    }
}

void ug_sample_player2::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const bool bank_pin = c && c->to == get_plug(PN_BANK);
    const bool patch_pin = c && c->to == get_plug(PN_PATCH);
    if (bank_pin || patch_pin) {
        // Only the first voice acts, so a change is applied once however many clones receive it.
        if (first_voice() != this) return;
        int ch = 0;
        read_soundfont_choice(source(), [&ch](const soundfont_choice& c) { ch = c.editing_channel; });
        if (bank_pin)
            on_bank_select(ch, bank_value_);
        else
            on_program_change(ch, patch_value_);
        return;
    }
    ug_notesource::on_plug_state_change(time, c, state);
}

void ug_sample_player2::on_program_change(int32_t channel, int32_t program) {
    // The new program may not use ROM samples; note_on raises the flag again if it does.
    first_voice()->set_rom_flag(0);
    if (bank()) bank()->sf2_set_program(channel, program);
    request_gui_update();
}

void ug_sample_player2::on_bank_select(int32_t channel, int32_t bank_number) {
    first_voice()->set_rom_flag(0);
    if (bank()) bank()->sf2_set_bank(channel, bank_number);
    request_gui_update();
}

void ug_sample_player2::reset_notes() { request_gui_update(); }

void ug_sample_player2::on_midi_message(uint32_t time, uint32_t word) {
    // The low four bits are the channel: status 0x93 is tested as channel 3. Without a bank every
    // message is dropped.
    if (!bank() || !bank()->enabled(static_cast<int>(word & 0x0Fu))) return;
    ug_notesource::on_midi_message(time, word);
}

// ---- notes ----------------------------------------------------------------------

void ug_sample_player2::note_on(int32_t channel, int32_t note, int32_t velocity) {
    wake();
    ug_notesource::note_on(channel, note, velocity);
    bend_ = channel_table(channel).bend;
    held_ = true;
    soundfont_start_zone(channel, note, velocity);
    const Jzone* z = zone();
    // With no zone, or a sample in ROM, there is nothing to render and the outputs get a finishing
    // block. Only the ROM case raises the flag; a key that finds no zone leaves it as it was.
    if (!z || is_rom()) {
        if (z) set_first_rom_flag(1);
        clear_zone();
        env_state_ = ENV_IDLE;
        next_time_ = -1;
        set_block_routine(&ug_sample_player2::finish_routine);
        return;
    }
    set_first_rom_flag(0);
    set_block_routine(&ug_sample_player2::play_routine);
    // Times are kept as (timecents + 8000) / 1200, which segment_samples undoes: a generator of 0
    // is stored as 6.67 and comes back as 1 second.
    attack_ = static_cast<float>((z->get_generator(SF2_VOL_ATTACK) + 8000) / 1200.0);
    decay_ = static_cast<float>((z->get_generator(SF2_VOL_DECAY) + 8000) / 1200.0);
    release_ = static_cast<float>((z->get_generator(SF2_VOL_RELEASE) + 8000) / 1200.0);
    // Sustain is a drop from full level: 250 gives 7.5, which envelope_step scales to a level of
    // 0.75. At 1000 the level is 0 and the voice ends with its decay.
    const int attenuation = std::clamp<int>(z->get_generator(SF2_VOL_SUSTAIN), 0, 1000);
    sustain_ = 10.0f - 0.01f * static_cast<float>(attenuation);
    // The voice keeps what its pitch needs: a program change may rebuild
    // the zones while it sounds.
    const int16_t root = z->get_generator(SF2_ROOT_KEY);
    // A negative generator means the zone sets no root key, so the sample's own pitch serves.
    root_ = root >= 0 ? root : sample_header()->original_pitch;
    // Fine tuning and correction are in cents, the sum in semitones: 30, -5 and a coarse tuning of
    // 1 give 1.25.
    tune_ = (z->get_generator(SF2_FINE_TUNE) + sample_header()->pitch_correction) * 0.01 +
            z->get_generator(SF2_COARSE_TUNE);
    get_plug(PN_LEFT)->set_pin_state(own_clock_, ST_RUN);
    get_plug(PN_RIGHT)->set_pin_state(own_clock_, ST_RUN);
    compute_step();
    // Unsigned wraparound makes phase plus step zero, so the first step lands on the zone's first
    // sample instead of one step past it.
    set_phase(0u - step());
    // From idle, envelope_step starts an attack at level 0, even if this voice was still sounding
    // another note.
    env_state_ = ENV_IDLE;
    envelope_step();
}

void ug_sample_player2::compute_step() {
    // Key 72 on root 60, with no bend or tuning, is 12 semitones and a ratio of 2; a 22050 Hz
    // sample in a 44100 Hz engine brings it to 1. A zone must be set, as the sample header is
    // read.
    const double semitones = static_cast<double>(channel_table(note_channel()).bend_range) * bend_ +
                             (note() - root_) + tune_;
    const double ratio = std::exp2(semitones / 12.0) * sample_header()->sample_rate / sample_rate();
    set_step(step_for_ratio(ratio));
}

void ug_sample_player2::on_pitch_bend(float value) {
    if (!zone()) return;
    bend_ = value;
    compute_step();
}

void ug_sample_player2::note_off(int32_t, int32_t, int32_t) {
    wake();
    held_ = false;
    // The release starts from the level reached so far, even in mid-attack. A voice already
    // releasing is left alone, so a second note off cannot restart its release.
    if (env_state_ == ENV_ATTACK || env_state_ == ENV_DECAY || env_state_ == ENV_SUSTAIN) {
        env_state_ = ENV_SUSTAIN;
        envelope_step();
    }
}

void ug_sample_player2::note_steal(int32_t channel, int32_t note, int32_t velocity) {
    wake();
    // The short time matters only while envelope_step computes the segment, so the zone's own
    // value can be put back at the end. A voice already in release is also switched to the fast
    // fade; note_off then only clears held_.
    const float kept = release_;
    release_ = -1.0f;  // about 5 ms
    if (env_state_ != ENV_IDLE) {
        env_state_ = ENV_SUSTAIN;
        envelope_step();
    }
    note_off(channel, note, velocity);
    release_ = kept;
}

// ---- envelope ---------------------------------------------------------------------

double ug_sample_player2::segment_samples(double t, double rate) {
    // A t of -1 means -9200 timecents, or 0.0049 s: about 217 samples at 44100 Hz.
    const double x = rate * std::exp2((t * 1200.0 - 8000.0) / 1200.0);
    return x < 1.0 ? 1.0 : x;
}

void ug_sample_player2::segment(float target, float t) {
    const double x = segment_samples(t, sample_rate());
    // The slope runs from the level actually reached, so rounding in one segment is not carried
    // into the next.
    increment_ = static_cast<float>((target - level_) / x);
    // A segment ends within reach of the engine's 32-bit clock (13.5 hours
    // at 44.1 kHz; the longest a bank can ask for is years). The 32-bit
    // conversion is made with SSE in every build.
    const double samples = x < 2147483647.0 ? x : 2147483647.0;
    next_time_ = static_cast<int64_t>(own_clock_) + static_cast<int32_t>(samples);
}

void ug_sample_player2::envelope_step() {
    // Cleared first, so that sustain, which schedules nothing, lasts until a note off or a steal.
    next_time_ = -1;
    switch (env_state_) {
        case ENV_IDLE:
            level_ = 0.0f;
            env_state_ = ENV_ATTACK;
            segment(1.0f, attack_);
            break;
        case ENV_ATTACK:
            env_state_ = ENV_DECAY;
            segment(sustain_ * 0.1f, decay_);
            break;
        case ENV_DECAY:
            env_state_ = ENV_SUSTAIN;
            level_ = sustain_ * 0.1f;
            increment_ = 0.0f;
            if (level_ <= 0.0f) end_of_voice();
            break;
        case ENV_SUSTAIN:
            env_state_ = ENV_RELEASE;
            segment(0.0f, release_);
            break;
        default:
            env_state_ = ENV_IDLE;
            level_ = 0.0f;
            increment_ = 0.0f;
            end_of_voice();
            break;
    }
}

void ug_sample_player2::end_of_voice() {
    // A voice without a zone has already ended, so a repeated call does nothing. Clearing the zone
    // below is also how play_routine learns that the envelope ended the voice.
    if (!zone()) return;
    env_state_ = ENV_IDLE;
    next_time_ = -1;
    set_block_routine(&ug_sample_player2::finish_routine);
    if (VoiceList* v = voice_list()) v->clear_voice_note(this);
    clear_zone();
}

// ---- block routines -----------------------------------------------------------------

void ug_sample_player2::silence_routine(int offset, int count) {
    if (static_countdown_ <= 0) {
        sleep_routine(offset, count);
        return;
    }
    std::fill_n(left_ + offset, count, 0.0f);
    std::fill_n(right_ + offset, count, 0.0f);
    static_countdown_ -= count;
}

void ug_sample_player2::finish_routine(int offset, int count) {
    std::fill_n(left_ + offset, count, 0.0f);
    std::fill_n(right_ + offset, count, 0.0f);
    // The stop is dated at the end of this block, after the zeros just written.
    const uint32_t at = own_clock_ + static_cast<uint32_t>(count);
    get_plug(PN_LEFT)->set_pin_state(at, ST_STOP);
    get_plug(PN_RIGHT)->set_pin_state(at, ST_STOP);
    reset_static_countdown();
    set_block_routine(&ug_sample_player2::silence_routine);
}

void ug_sample_player2::play_routine(int offset, int count) {
    float* left = left_ + offset;
    float* right = right_ + offset;
    const uint32_t start = own_clock_;
    int done = 0;
    while (done < count) {
        int run = count - done;
        // In a block of 64 with a segment ending 20 samples in, the runs are 20 and 44 samples
        // long.
        if (next_time_ >= 0) {
            const int64_t until = next_time_ - static_cast<int64_t>(start + static_cast<uint32_t>(done));
            if (until <= 0) {
                // The next segment is dated from own_clock_, so the clock stands at the exact
                // sample while the envelope steps, then returns to the block's start.
                own_clock_ = start + static_cast<uint32_t>(done);
                envelope_step();
                own_clock_ = start;
                if (!zone()) break;  // the envelope ended the voice
                continue;
            }
            if (until < run) run = static_cast<int>(until);
        }
        // The right output takes the main sample of a stereo pair.
        const int played = sf_render(held_, nullptr, run, level_, increment_, right + done, left + done);
        // The sample ran out first. The rest of the block is zeroed here, and the finish_routine
        // that end_of_voice installed handles the next block.
        if (played < run) {
            const int i = done + played;
            own_clock_ = start + static_cast<uint32_t>(i);
            end_of_voice();
            own_clock_ = start;
            std::fill(left + i, left + count, 0.0f);
            std::fill(right + i, right + count, 0.0f);
            return;
        }
        done += run;
    }
    // The envelope ended the voice inside the block, so the finishing work is done now for the
    // remaining samples.
    if (done < count) {
        own_clock_ = start + static_cast<uint32_t>(done);
        finish_routine(offset + done, count - done);
        own_clock_ = start;
    }
}
