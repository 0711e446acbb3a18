/*
 * Produces an oscillator's waveforms by stepping a 32-bit phase, whose wrap is one cycle, through
 * band-limited tables, or noise from a generator. select_osc_routine chooses the block routine
 * from the waveform, the streaming pins and the fades in progress, so code that changes one of
 * these calls it afterwards. Routines nest: sync_routine splits a block at sync edges and calls an
 * inner routine, which may be the table crossfade, which in turn calls the base table routine
 * twice. They share phase_ and pm_offset_, and phase_ already has the current modulation offset
 * subtracted.
 */
#include "modules/dsp/ug_oscillator2.h"

#include <atomic>
#include <cstring>

#include "document/pin_types.h"
#include "engine/engine_build.h"
#include "engine/kv_audio_master.h"
#include "modules/dsp/osc_phase.h"

namespace {
// Each oscillator draws white noise from its own generator; the starting
// states are spread over the generator's cycle so that two oscillators do
// not play the same noise. An engine hands out the states of its own units;
// an oscillator made outside a build (a registry probe, a test rig) takes
// one of the process's.
std::atomic<uint32_t> next_free_noise_seed{0};

uint32_t noise_seed_from(KvAudioMaster* master) {
    // fetch_add returns the value before the addition, so concurrent callers get different states.
    // The step is odd, so no state repeats within 2^32 draws.
    return master ? master->next_noise_seed() : next_free_noise_seed.fetch_add(0x9E3779B9u);
}

inline float white_noise_sample(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    // Random mantissa bits under the exponent of 1.0 make a float from 1 up to but not including
    // 2, so the result lies from -0.5 up to but not including 0.5. Mantissa 0x400000 is 1.5 and
    // gives 0.
    const uint32_t bits = 0x3F800000u | (s & 0x7FFFFFu);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v - 1.5f;
}
}  // namespace

#define KV_OSC_ROUTINES(P)                                                                                   \
    {                                                                                                        \
        {&ug_oscillator2::table_routine<RK_PLAIN, P, false>, &ug_oscillator2::table_routine<RK_PLAIN, P, true>}, \
        {&ug_oscillator2::table_routine<RK_NEGATED, P, false>,                                               \
         &ug_oscillator2::table_routine<RK_NEGATED, P, true>},                                               \
        {&ug_oscillator2::table_routine<RK_PULSE, P, false>, &ug_oscillator2::table_routine<RK_PULSE, P, true>}, \
        {&ug_oscillator2::table_routine<RK_PULSE_STREAMING, P, false>,                                       \
         &ug_oscillator2::table_routine<RK_PULSE_STREAMING, P, true>},                                       \
    }

// Indexed by pitch streaming, then routine kind, then phase modulation streaming. The rows must
// stay in the numeric order of the RK_ values, because select_osc_routine uses the kind directly
// as an index.
const ug_oscillator2::osc_routine ug_oscillator2::kTableRoutines[2][4][2] = {KV_OSC_ROUTINES(false),
                                                                               KV_OSC_ROUTINES(true)};
#undef KV_OSC_ROUTINES

ug_oscillator2::ug_oscillator2() : noise_state_(noise_seed_from(engine_build_master())) {}

ug_base* ug_oscillator2::clone() {
    auto* c = static_cast<ug_oscillator2*>(ug_base::clone());
    // A voice made on demand is cloned outside the build.
    if (master_) c->noise_state_ = master_->next_noise_seed();
    return c;
}

void ug_oscillator2::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_IN, DT_FSAMPLE, "5", "100, 0, 10, 0", IO_INPUT_MARK,
                                       "1 Volt per Octave, 5V = Middle A", &pitch_));
    pin_list_add(list, InterfaceObject(nullptr, "Pulse Width", DR_IN, DT_FSAMPLE, "5", "", IO_INPUT_MARK,
                                       "Width of rectangular pulse. -10 to 10 Volts = 0 to 100%", &pulse_width_));
    pin_list_add(list, InterfaceObject(&waveform_, "Waveform", DR_IN, DT_ENUM, "1",
                                       "Sine, Saw, Ramp, Triangle, Pulse,White Noise,Pink Noise", IO_INPUT_MARK,
                                       "Selects different wave shapes"));
    pin_list_add(list, InterfaceObject(nullptr, "Audio Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(nullptr, "Sync", DR_IN, DT_FSAMPLE, "0", "100, 0, 5, -5", IO_INPUT_MARK,
                                       "Syncs this Oscillator to an external signal, usually another oscillator to "
                                       "produce a gnarly sound.",
                                       &sync_));
    pin_list_add(list, InterfaceObject(nullptr, "Phase Mod", DR_IN, DT_FSAMPLE, "0", "100, 0, 10, 0", IO_INPUT_MARK,
                                       "Varies the phase (-5 to +5 Volts), used for yamaha style frequency "
                                       "modulation.  Don't work on Pulse waveform.",
                                       &phase_mod_));
    pin_list_add(list, InterfaceObject(&freq_scale_, "Freq Scale", DR_PARAMETER, DT_ENUM, "0",
                                       "1 Volt/Octave, 1 Volt/kHz ", 0,
                                       "Switches between 1 Volt per Octave or 1 Volt per kHz response."));
    pin_list_add(list, InterfaceObject(nullptr, "PM Depth", DR_IN, DT_FSAMPLE, "5", "100, 0, 10, 0", IO_INPUT_MARK,
                                       "Varies the phase modulation depth (0 to 10 Volts)", &pm_depth_));
    pin_list_add(list, InterfaceObject(&smooth_peaks_, "Smooth Peaks (Gibbs Effect)", DR_PARAMETER, DT_BOOL, "1", "",
                                       0,
                                       "Improves the Wave Appearance by rolling off upper harmonics, reduces wave "
                                       "'brightness' though."));
    pin_list_add(list, InterfaceObject(&sync_xfade_, "Sync X-Fade (Anti Alias)", DR_PARAMETER, DT_BOOL, "1", "", 0,
                                       "Reduces Alias noise when Syncing at Audio rates. Can be disabled to provide "
                                       "precise note-on phase sync (usefull for phase modulation patches)"));
}

// Clamps the pin value, so -1 plays as sine and anything above the last shape as pink noise.
// Choices of table and routine go through here and therefore agree.
int16_t ug_oscillator2::waveform() const {
    if (waveform_ < WS_SINE) return WS_SINE;
    if (waveform_ > WS_PINK_NOISE) return WS_PINK_NOISE;
    return waveform_;
}

// The lookup tables and the sample rate are set first because select_table_set and the table
// routines read them.
void ug_oscillator2::open() {
    pitch_table_ = reinterpret_cast<const uint32_t*>(build_osc_pitch_lookup(this)->int_data());
    tables_ = &shared_osc_wavetables();
    sample_rate_ = sample_rate();
    ug_base::open();
    select_table_set();
    get_plug(PN_AUDIO_OUT)->set_pin_state(own_clock(), ST_RUN);
    schedule_callback(own_clock(), &ug_oscillator2::start_phase);
}

void ug_oscillator2::start_phase() {
    pm_offset_ = ::phase_mod_offset(value(PN_PHASE_MOD), value(PN_PM_DEPTH));
    // Starting at minus the offset sets up the rule that the later updates keep: phase_ is the
    // unmodulated phase less pm_offset_.
    phase_ = 0u - static_cast<uint32_t>(pm_offset_);
    sync_low_ = value(PN_SYNC) <= 0.0f;
}

void ug_oscillator2::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* p = c->to;
    const bool is_static = state < ST_RUN;
    if (p == get_plug(PN_PHASE_MOD) && is_static) {
        const int32_t o = ::phase_mod_offset(value(PN_PHASE_MOD), value(PN_PM_DEPTH));
        // Swaps the old offset for the new one without disturbing the carrier: going from 100 to
        // 300 moves the phase back by 200. Unsigned arithmetic makes the wrap at a cycle's end
        // harmless.
        phase_ += static_cast<uint32_t>(pm_offset_) - static_cast<uint32_t>(o);
        pm_offset_ = o;
    }
    if (p == get_plug(PN_SYNC) && is_static) {
        const float s = value(PN_SYNC);
        last_sync_ = s;  // the sample before the next streaming period
        const bool low = s <= 0.0f;
        if (low != sync_low_) {
            sync_low_ = low;
            // Only a rise from zero or below to above zero restarts the wave; a fall just records
            // the level.
            if (!low) {
                const int32_t o = ::phase_mod_offset(value(PN_PHASE_MOD), value(PN_PM_DEPTH));
                const uint32_t restart = 0u - static_cast<uint32_t>(o);
                // The distance from the new phase back to the old one, which sync_crossfade adds
                // to keep the interrupted wave going. With an old phase of 1000 and a restart at 0
                // it is 1000.
                sync_jump_ = phase_ - restart;
                phase_ = restart;
                pm_offset_ = o;
                if (sync_xfade_) sync_xfade_left_ = kSyncCrossfadeLength;
            }
        }
    }
    if ((p == get_plug(PN_PITCH) || p == get_plug(PN_FREQ_SCALE)) && is_static && waveform() < WS_WHITE_NOISE) {
        increment_ = pitch_to_increment(value(PN_PITCH));
        select_band_table(increment_);
    }
    if (p == get_plug(PN_WAVEFORM) || p == get_plug(PN_SMOOTH_PEAKS)) select_table_set();
    // Comes last because the steps above may have started a fade or changed the waveform, and both
    // affect the choice.
    select_osc_routine();
}

void ug_oscillator2::use_table(const Uwavetable* t) {
    current_table_ = t;
    samples_ = t->float_data();
}

void ug_oscillator2::select_table_set() {
    switch (waveform()) {
        case WS_SINE: table_set_ = &tables_->sine; break;
        case WS_SAW:
        case WS_RAMP:
        // The three shapes share saw tables: a ramp is the saw negated, and a pulse is the
        // difference of two saws read a pulse width apart.
        case WS_PULSE: table_set_ = smooth_peaks_ ? &tables_->smoothed_saw : &tables_->plain_saw; break;
        case WS_TRIANGLE: table_set_ = &tables_->triangle; break;
        default: table_set_ = nullptr; break;
    }
    // An empty band, so the early return in select_band_table cannot keep the previous set's
    // choice. If a fade is still running, the band stays empty and the choice is made when the
    // fade ends.
    band_high_ = band_low_ = 0xFFFFFFFFu;
    if (table_set_) {
        new_table_ = table_set_->front().get();
        use_table(new_table_);
        increment_ = pitch_to_increment(value(PN_PITCH));
        select_band_table(increment_);
    } else {
        // Noise reads no table, but current_table_ must still point at one because
        // select_band_table dereferences it.
        new_table_ = tables_->sine.front().get();
        use_table(new_table_);
        increment_ = 0;
        select_band_table(0);
    }
}

void ug_oscillator2::select_band_table(uint32_t inc) {
    // new_table_ is the target of the running fade and must not change under it.
    // table_crossfade_routine makes the choice again once the fade is over.
    if (table_xfade_left_ > 0) return;
    if (band_low_ <= inc && inc <= band_high_) return;
    if (table_set_) {
        const wavetable_set& set = *table_set_;
        const Uwavetable* t = nullptr;
        // Above the range of the last table the oscillator fades to silence.
        if (inc > set.back()->band_high) {
            t = &tables_->silence;
        } else {
            // Walks down from the last table while the increment is below that table's
            // next_band_high; table 0 takes whatever is left.
            size_t k = set.size() - 1;
            while (k > 0 && inc < set[k]->next_band_high) --k;
            t = set[k].get();
        }
        new_table_ = t;
        // Only the target changes here. current_table_ stays the old table, because the fade has
        // to render from both.
        table_xfade_left_ = kTableCrossfadeLength;
        band_low_ = t->band_low;
        band_high_ = t->band_high;
        select_osc_routine();
    }
    samples_ = current_table_->float_data();
}

void ug_oscillator2::select_osc_routine() {
    const int16_t w = waveform();
    if (w == WS_WHITE_NOISE) {
        set_block_routine(&ug_oscillator2::white_noise_routine);
        return;
    }
    if (w == WS_PINK_NOISE) {
        set_block_routine(&ug_oscillator2::pink_noise_routine);
        return;
    }
    int kind = RK_PLAIN;
    if (w == WS_RAMP) {
        kind = RK_NEGATED;
    } else if (w == WS_PULSE) {
        if (streams(PN_PULSE_WIDTH)) {
            kind = RK_PULSE_STREAMING;
        } else {
            kind = RK_PULSE;
            // A static width is converted once here, while the streaming kind converts it for each
            // sample.
            pw_offset_ = pulse_width_offset(value(PN_PULSE_WIDTH));
        }
    }
    base_routine_ = kTableRoutines[streams(PN_PITCH) ? 1 : 0][kind][streams(PN_PHASE_MOD) ? 1 : 0];
    inner_routine_ = base_routine_;
    // With a static sync input and no sync fade left there are no edges to look for, so the scan
    // is skipped.
    if (!streams(PN_SYNC) && sync_xfade_left_ <= 0) {
        set_block_routine(table_xfade_left_ > 0 ? &ug_oscillator2::table_crossfade_routine : base_routine_);
        return;
    }
    set_block_routine(&ug_oscillator2::sync_routine);
    // base_routine_ keeps the plain table routine, which the crossfade calls for both of its
    // renders.
    if (table_xfade_left_ > 0) inner_routine_ = &ug_oscillator2::table_crossfade_routine;
}

template <int Kind, bool PitchStreams, bool PmStreams>
void ug_oscillator2::table_routine(int offset, int count) {
    const float* pitch = pitch_ + offset;
    // A streaming pitch chooses its band once per call, from the first sample. If that starts a
    // fade, this call still finishes on the old table.
    if constexpr (PitchStreams) select_band_table(pitch_to_increment(pitch[0]));
    const float* t = samples_;
    const float* pw = pulse_width_ + offset;
    const float* pm = phase_mod_ + offset;
    const float* depth = pm_depth_ + offset;
    float* out = out_ + offset;
    const uint32_t* ptab = pitch_table_;
    const bool khz = freq_scale_ == FS_VOLT_PER_KHZ;
    const float sr = sample_rate_;
    const uint32_t inc = increment_;
    const uint32_t pw_off = pw_offset_;
    uint32_t phase = phase_;
    uint32_t pmo = static_cast<uint32_t>(pm_offset_);
    for (int i = 0; i < count; ++i) {
        float v;
        if constexpr (Kind == RK_PLAIN) {
            v = wavetable_read(t, phase);
        } else if constexpr (Kind == RK_NEGATED) {
            v = -wavetable_read(t, phase);
        } else if constexpr (Kind == RK_PULSE) {
            // Subtracting two shifted saws leaves two levels. For a saw rising from -0.5 to 0.5
            // and a quarter-cycle shift they are 0.75 for a quarter of the cycle and -0.25 for the
            // rest.
            v = wavetable_read(t, phase - pw_off) - wavetable_read(t, phase);
        } else {
            v = wavetable_read(t, phase - pulse_width_offset(pw[i])) - wavetable_read(t, phase);
        }
        out[i] = v;
        if constexpr (PitchStreams) {
            phase += khz ? pitch_to_increment_khz(pitch[i], sr) : pitch_to_increment_octave(ptab, pitch[i]);
        } else {
            phase += inc;
        }
        if constexpr (PmStreams) {
            const uint32_t o = static_cast<uint32_t>(::phase_mod_offset(pm[i], depth[i]));
            // Only the change in offset is added, so a constant offset moves the phase once and
            // not on every sample. It takes effect from the next sample, since this one has been
            // read already.
            phase += pmo - o;
            pmo = o;
        }
    }
    phase_ = phase;
    pm_offset_ = static_cast<int32_t>(pmo);
}

void ug_oscillator2::white_noise_routine(int offset, int count) {
    float* out = out_ + offset;
    uint32_t s = noise_state_;
    for (int i = 0; i < count; ++i) out[i] = white_noise_sample(s);
    noise_state_ = s;
}

void ug_oscillator2::pink_noise_routine(int offset, int count) {
    float* out = out_ + offset;
    uint32_t s = noise_state_;
    float b0 = pink_[0], b1 = pink_[1], b2 = pink_[2], b3 = pink_[3], b4 = pink_[4], b5 = pink_[5];
    for (int i = 0; i < count; ++i) {
        const float w = white_noise_sample(s);
        // Six one-pole low-passes with ever shorter memory are summed to tilt the spectrum towards
        // low frequencies. At DC the first has a gain of 0.029591 / 0.003, about 9.9, and the last
        // 0.255784 / 0.75, about 0.34.
        b0 = 0.997f * b0 + 0.029591f * w;
        b1 = 0.985f * b1 + 0.032534f * w;
        b2 = 0.95f * b2 + 0.048056f * w;
        b3 = 0.85f * b3 + 0.090579f * w;
        b4 = 0.62f * b4 + 0.10899f * w;
        b5 = 0.25f * b5 + 0.255784f * w;
        out[i] = b0 + (b1 + (b2 + (b3 + (b4 + b5))));
    }
    pink_[0] = b0;
    pink_[1] = b1;
    pink_[2] = b2;
    pink_[3] = b3;
    pink_[4] = b4;
    pink_[5] = b5;
    noise_state_ = s;
}

// The weight of the old signal falls by one step per sample and depends only
// on the samples left, so a fade split over several calls stays smooth.
void ug_oscillator2::table_crossfade_routine(int offset, int count) {
    // Only the samples still in the fade are rendered twice, which also keeps the copy within
    // old[].
    const int n = count < table_xfade_left_ ? count : table_xfade_left_;
    float old[kTableCrossfadeLength];
    const uint32_t phase = phase_;
    const int32_t pmo = pm_offset_;
    const Uwavetable* old_table = current_table_;
    (this->*base_routine_)(offset, n);
    std::memcpy(old, out_ + offset, sizeof(float) * static_cast<size_t>(n));
    // Rewinds so that both tables play the same stretch; the second render then leaves the phase
    // advanced by n just once.
    phase_ = phase;
    pm_offset_ = pmo;
    use_table(new_table_);
    (this->*base_routine_)(offset, n);
    float* out = out_ + offset;
    for (int k = 0; k < n; ++k) {
        // The factor is 1/21. With 21 samples left and a call of 16, the old weight runs from
        // 21/21 to 6/21, and the next call goes on from 5/21 to 1/21.
        const float x = static_cast<float>(table_xfade_left_ - k) * 0.04761905f;
        out[k] = (1.0f - x) * out[k] + x * old[k];
    }
    table_xfade_left_ -= n;
    // Noted before the remaining samples are rendered, because with streaming pitch that render
    // can start a new fade and make table_xfade_left_ positive again.
    const bool finished = table_xfade_left_ <= 0;
    if (count > n) (this->*base_routine_)(offset + n, count - n);
    if (!finished) {
        // An unfinished fade puts the old table back as current, since the next call renders from
        // it first.
        use_table(old_table);
        return;
    }
    // The pitch may have left the band while the fade blocked a new choice, so the latest sample
    // is checked now. This needs a count of at least 1.
    select_band_table(pitch_to_increment(pitch_[offset + count - 1]));
    select_osc_routine();
}

void ug_oscillator2::sync_routine(int offset, int count) {
    const float* s = sync_;
    const int end = offset + count;
    int i = offset;
    while (true) {
        int j = i;
        while (j < end && (s[j] <= 0.0f) == sync_low_) ++j;
        // The stretch is empty when the very first sample is already an edge.
        if (j > i) {
            if (sync_xfade_left_ > 0)
                sync_crossfade(i, j - i);
            else
                (this->*inner_routine_)(i, j - i);
        }
        if (j == end) break;
        sync_low_ = !sync_low_;
        if (!sync_low_) {
            // The buffer is indexed from its own start, so only sample 0 needs the value saved
            // from the previous call.
            const float prev = j == 0 ? last_sync_ : s[j - 1];
            const uint32_t inc = pitch_to_increment(pitch_[j]);
            const int32_t o = ::phase_mod_offset(phase_mod_[j], pm_depth_[j]);
            pm_offset_ = o;
            // Takes the samples on both sides of the edge and the increment; the modulation offset
            // is subtracted to keep the rule for phase_.
            const uint32_t restart = sync_restart_phase(prev, s[j], inc) - static_cast<uint32_t>(o);
            sync_jump_ = phase_ - restart;
            phase_ = restart;
            if (sync_xfade_) sync_xfade_left_ = kSyncCrossfadeLength;
        }
        // Sample j is rendered by the next round, from the restarted phase if this was a rise.
        // sync_low_ now matches it, so each round moves forward by at least one sample.
        i = j;
    }
    last_sync_ = s[end - 1];
    if (sync_xfade_left_ <= 0 && get_plug(PN_SYNC)->get_state() == ST_STOP) select_osc_routine();
}

void ug_oscillator2::sync_crossfade(int offset, int count) {
    const int n = count < sync_xfade_left_ ? count : sync_xfade_left_;
    float before[kSyncCrossfadeLength];
    const uint32_t phase = phase_;
    const int32_t pmo = pm_offset_;
    // Resumes the wave from before the restart for the first render; the saved phase is then put
    // back for the restarted wave.
    phase_ += sync_jump_;
    (this->*inner_routine_)(offset, n);
    std::memcpy(before, out_ + offset, sizeof(float) * static_cast<size_t>(n));
    phase_ = phase;
    pm_offset_ = pmo;
    (this->*inner_routine_)(offset, n);
    float* out = out_ + offset;
    for (int k = 0; k < n; ++k) {
        // With five samples left the old wave has weight 1, then 0.8, 0.6, 0.4 and 0.2. Counting
        // by samples left lets the fade continue across calls.
        const float x = static_cast<float>(sync_xfade_left_ - k) * 0.2f;
        out[k] = (1.0f - x) * out[k] + x * before[k];
    }
    sync_xfade_left_ -= n;
    if (count > n) (this->*inner_routine_)(offset + n, count - n);
}
