/*
 * Turns notes, bends and pressure into gate, pitch, velocity and aftertouch signals.
 * on_midi_message follows the last held note and a master copy of the glide, allocates a voice and
 * posts that voice's note source a glide start with both pitches. The note, bend and pressure
 * handlers then set targets on the instance they reach. render_block writes the pitch from the
 * glide and bend ramps, leaves the other three signals to smart outputs, and goes to sleep once
 * nothing moves, so handlers that start something new install it again.
 */
#include "modules/midi/ug_midi_to_cv.h"

#include <cmath>
#include <cstring>

#include "document/pin_types.h"
#include "engine/voice.h"

namespace {

// The delayed gate step: queued by an instance on itself only.
constexpr int32_t kGateStepEvent = 0x4701;

// Event parameters are integers, so a pitch travels as its raw bits. memcpy does this without
// breaking the aliasing rules, as a pointer cast would.
int32_t float_bits(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

float bits_float(int32_t i) {
    float f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

constexpr float kBendScale = 0.008333333f;    // one semitone
constexpr float kBendSeconds = 0.016666668f;  // every bend change takes 1/60 s

}  // namespace

ug_midi_to_cv::ug_midi_to_cv() {
    gate_.init(smart_output::MODE_STEP, 4);
    velocity_.init(smart_output::MODE_S_CURVE, 8);
    aftertouch_.init(smart_output::MODE_LINEAR, 4);
}

void ug_midi_to_cv::declare_pins(InterfaceObjectArray& list) {
    ug_notesource::declare_pins(list);
    pin_list_add(list, InterfaceObject(&bend_range_, "Bend Range", DR_IN, DT_ENUM, "12", "range 0,12", 0,
                                       "Maximum MIDI bender range in semitones"));
    pin_list_add(list, InterfaceObject(nullptr, "Gate", DR_OUT, DT_FSAMPLE, "0", "", 0,
                                       "Use this to control an envelope (ADSR)"));
    pin_list_add(list, InterfaceObject(nullptr, "Pitch", DR_OUT, DT_FSAMPLE, "0", "", 0,
                                       "Use this to control an Oscillator or Filter Pitch", &pitch_));
    pin_list_add(list, InterfaceObject(nullptr, "Velocity", DR_OUT, DT_FSAMPLE, "0", "", 0,
                                       "Provides MIDI velocity level (How fast you hit the key)"));
    pin_list_add(list, InterfaceObject(nullptr, "Aftertouch", DR_OUT, DT_FSAMPLE, "0", "", 0,
                                       "Provides MIDI Aftertouch level"));
    pin_list_add(list, InterfaceObject(&mono_mode_, "Mono Mode", DR_IN, DT_ENUM, "0", "On=1,Off=0", 0x2,
                                       "Limit sound to one voice. Enables the Retrigger option"));
    pin_list_add(list, InterfaceObject(&retrigger_, "Retrigger", DR_IN, DT_ENUM, "1", "On=1,Off=0", 0x2,
                                       "Retrigger Envelopes when playing legato (you hit a note before releasing "
                                       "previous). Used with Mono Mode."));
    pin_list_add(list, InterfaceObject(nullptr, "Portamento Time", DR_IN, DT_FSAMPLE, "0", "", 0x202,
                                       "Time for pitch to slide to a new note (When you play legato)"));
}

void ug_midi_to_cv::open() {
    ug_notesource::open();
    gate_.attach(get_plug(PN_GATE));
    velocity_.attach(get_plug(PN_VELOCITY));
    aftertouch_.attach(get_plug(PN_AFTERTOUCH));
}

void ug_midi_to_cv::resume() {
    ug_base::resume();
    gate_.restart_countdown();
    velocity_.restart_countdown();
    aftertouch_.restart_countdown();
}

// Note 81, an octave above 69, gives 12 / 120 + 0.5 = 0.6.
float ug_midi_to_cv::note_pitch(int32_t note) { return static_cast<float>(note - 69) * 0.008333334f + 0.5f; }

double ug_midi_to_cv::glide_samples(float portamento, float sample_rate) {
    const double v = static_cast<double>(portamento) * 10.0;
    const double seconds = std::pow(2.0, ((v - 2.0) * 12000.0 * 0.1 - 8000.0) / 1200.0);
    return seconds * static_cast<double>(sample_rate);
}

float ug_midi_to_cv::portamento_value() { return get_plug(PN_PORTAMENTO)->get_value(); }

// The pitch step per sample. Equal pitches give 0, which the callers take to mean that there is no
// glide.
float ug_midi_to_cv::glide_increment_for(float start, float target) {
    const double n = glide_samples(portamento_value(), sample_rate());
    const float inc = static_cast<float>(static_cast<double>(target - start) / n);
    return std::isfinite(inc) ? inc : 0.0f;
}

void ug_midi_to_cv::handle_event(ug_event* e) {
    switch (e->event_type) {
        case UET_GLIDE_START: start_glide(bits_float(e->parm1), bits_float(e->parm2)); break;
        case kGateStepEvent: gate_step(); break;
        default: ug_notesource::handle_event(e); break;
    }
}

// Note ons and offs are handled here to keep the master glide and the held note up to date; other
// channel messages go on to the base class.
void ug_midi_to_cv::on_midi_message(uint32_t time, uint32_t word) {
    if ((word & 0xFFu) >= 0xF0u) return;
    const uint32_t status = word & 0xF0u;
    const int32_t ch = static_cast<int32_t>(word & 0x0Fu);
    const int32_t d1 = static_cast<int32_t>((word >> 8) & 0xFFu);
    const int32_t d2 = static_cast<int32_t>((word >> 16) & 0xFFu);
    if (status == 0x90u && d2 != 0) {
        master_glide_target_ = note_pitch(d1);
        float inc = 0.0f;
        // The pitch slides only if the latest note is still held and a portamento time is set;
        // otherwise the increment stays 0 and the master jumps to the new pitch.
        if (last_held_note_ >= 0 && portamento_value() != 0.0f)
            inc = glide_increment_for(master_glide_position_, master_glide_target_);
        master_glide_increment_ = inc;
        if (inc == 0.0f) {
            master_glide_position_ = master_glide_target_;
        } else {
            wake();  // its glide position has to move
            set_block_routine(&ug_midi_to_cv::render_block);
        }
        last_held_note_ = d1;
        VoiceList* voices = voice_list();
        if (!voices) return;
        // Mono mode passes 0 where polyphonic play passes -1. The index that comes back picks the
        // voice whose note source gets the glide.
        const int16_t v = voices->allocate_voice(time, ch, d1, d2, mono_mode_ != 0 ? 0 : -1);
        // The start is the master's position, not the voice's own, so a different voice takes up
        // the slide where the last note's pitch stood. Without a glide both values are equal and
        // the pitch steps.
        if (ug_base* source = voices->voice(v)->note_source)
            post_event(source, time, UET_GLIDE_START, float_bits(master_glide_position_), float_bits(master_glide_target_));
        return;
    }
    if (status == 0x80u || status == 0x90u) {
        // Releasing an older note leaves the latest one held, so the next note can still glide.
        if (d1 == last_held_note_) last_held_note_ = -1;
        release_note(time, ch, d1, d2);
        return;
    }
    ug_notesource::on_midi_message(time, word);
}

void ug_midi_to_cv::start_glide(float start, float target) {
    glide_target_ = target;
    glide_position_ = start;
    glide_increment_ = glide_increment_for(start, target);
    if (glide_increment_ == 0.0f) glide_position_ = target;  // the pitch steps
    // A bend in mid-ramp keeps the pitch pin running even when the glide itself is a single step.
    const bool ramping = glide_increment_ != 0.0f || bend_increment_ != 0.0f;
    get_plug(PN_PITCH)->set_pin_state(own_clock_, ramping ? ST_RUN : ST_ONE_OFF);
    // render_block writes pitch samples only while this countdown is above zero, so a new pitch
    // has to restart it.
    reset_static_countdown();
    set_block_routine(&ug_midi_to_cv::render_block);
}

void ug_midi_to_cv::note_on(int32_t channel, int32_t note, int32_t velocity) {
    ug_notesource::note_on(channel, note, velocity);
    wake();
    set_block_routine(&ug_midi_to_cv::render_block);
    // A new note starts with its channel's present bend in full, without a ramp: a bend of 0.5 at
    // range 12 adds 0.5 * 12 / 120 = 0.05, six semitones. The pitch countdown is left to the glide
    // start event.
    bend_increment_ = 0.0f;
    bend_position_ = bend_target_ =
        channel_table(channel).bend * static_cast<float>(bend_range_) * kBendScale;
    const bool legato_hold = mono_mode_ != 0 && retrigger_ == 0;
    // Dropping the gate now gives the delayed step a rising edge, which is what retriggers an
    // envelope.
    if (!legato_hold) gate_.set_value(own_clock_, 0.0f);
    const float v = static_cast<float>(velocity) / 127.0f;
    if (mono_mode_ != 0) {
        // The length grows with the change in velocity: going from 0.25 to 0.75 gives (0.5 + 1) *
        // 60 = 90.
        const auto n = static_cast<int32_t>((std::fabs(v - velocity_.value()) + 1.0f) * 60.0f);
        velocity_.set_value_over(own_clock_, v, n);
    } else {
        velocity_.set_value_over(own_clock_, v, 0);
    }
    pending_gate_ = 1.0f;
    // The event carries no gate value; gate_step reads pending_gate_ when it arrives. If a note
    // off comes within the delay, it clears pending_gate_ and the queued rise writes 0 instead.
    post_event(this, own_clock_ + kGateDelay, kGateStepEvent, 0, 0);
}

void ug_midi_to_cv::note_off(int32_t, int32_t, int32_t) {
    wake();
    set_block_routine(&ug_midi_to_cv::render_block);
    pending_gate_ = 0.0f;
    gate_.set_value(own_clock_, 0.0f);
    post_event(this, own_clock_ + kGateDelay, kGateStepEvent, 0, 0);
}

void ug_midi_to_cv::gate_step() {
    // render_block may have put the module's routine to sleep between the note and this step.
    set_block_routine(&ug_midi_to_cv::render_block);
    gate_.set_value(own_clock_, pending_gate_);
}

void ug_midi_to_cv::note_steal(int32_t channel, int32_t note, int32_t velocity) {
    // The fast release goes to the registered envelopes; this module's own outputs stay as they
    // are.
    steal_envelopes(channel, note, velocity);
}

void ug_midi_to_cv::on_channel_pressure(float value) {
    set_block_routine(&ug_midi_to_cv::render_block);
    aftertouch_.set_value(own_clock_, value);
}

void ug_midi_to_cv::on_pitch_bend(float value) {
    wake();
    bend_target_ = value * static_cast<float>(bend_range_) * kBendScale;
    const float before = bend_increment_;
    // The remaining distance is covered in the same time whatever its size, 735 samples at 44,100
    // Hz.
    float inc = (bend_target_ - bend_position_) / (sample_rate() * kBendSeconds);
    if (!std::isfinite(inc)) inc = 0.0f;
    bend_increment_ = inc;
    // The pin state changes only when the bend starts from rest or comes to rest. A new target in
    // mid-ramp just replaces the increment, since rendering is already under way.
    if (inc != 0.0f && before == 0.0f) {
        set_block_routine(&ug_midi_to_cv::render_block);
        reset_static_countdown();
        get_plug(PN_PITCH)->set_pin_state(own_clock_, ST_RUN);
    } else if (inc == 0.0f && before != 0.0f) {
        // Retargeted onto where the ramp stands: the ramp ends here.
        bend_position_ = bend_target_;
        set_block_routine(&ug_midi_to_cv::render_block);
        reset_static_countdown();
        // A glide still in progress keeps the pin running.
        if (glide_increment_ == 0.0f) get_plug(PN_PITCH)->set_pin_state(own_clock_, ST_STOP);
    }
}

void ug_midi_to_cv::render_block(int offset, int count) {
    // Starts true and is cleared while the master glide moves or pitch samples are still owed; the
    // smart outputs are given it before the decision at the end.
    bool may_sleep = true;

    // The master follows where the last note's glide stands.
    if (master_glide_increment_ != 0.0f) {
        // Samples left to the target: a distance of 0.05 at 0.001 a sample leaves 50, so a block
        // of 64 ends the glide. Setting the target itself removes the rounding error.
        const float k = (master_glide_target_ - master_glide_position_) / master_glide_increment_;
        if (k > static_cast<float>(count)) {
            master_glide_position_ += master_glide_increment_ * static_cast<float>(count);
            may_sleep = false;
        } else {
            master_glide_position_ = master_glide_target_;
            master_glide_increment_ = 0.0f;
        }
    }

    if (static_countdown_ > 0) {
        float* out = pitch_ + offset;
        // With both ramps at rest the pitch is one value, written until the countdown runs out.
        // The ramp branch leaves the countdown alone, so flat samples still follow a ramp.
        if (glide_increment_ == 0.0f && bend_increment_ == 0.0f) {
            const float p = glide_position_ + bend_position_;
            for (int i = 0; i < count; ++i) out[i] = p;
            static_countdown_ -= count;
            if (static_countdown_ > 0) may_sleep = false;
        } else {
            may_sleep = false;
            int r = count;
            while (r > 0) {
                // The piece runs to the next ramp end (or the end of the block).
                int e = r;
                int glide_end = -1;
                int bend_end = -1;
                if (glide_increment_ != 0.0f) {
                    // Steps left, rounded to the nearest: 10.4 steps give k = 10.9 and a piece of
                    // 10 samples. Less than half a step gives an empty piece that just lands on
                    // the target.
                    const float k = (glide_target_ - glide_position_) / glide_increment_ + 0.5f;
                    if (k < static_cast<float>(r)) e = glide_end = k > 0.0f ? static_cast<int>(k) : 0;
                }
                if (bend_increment_ != 0.0f) {
                    const float k = (bend_target_ - bend_position_) / bend_increment_ + 0.5f;
                    // Compared with e and not r, so the earlier end cuts the piece; the other
                    // ramp's end is worked out again on the next pass.
                    if (k < static_cast<float>(e)) e = bend_end = k > 0.0f ? static_cast<int>(k) : 0;
                }
                for (int i = 0; i < e; ++i) {
                    bend_position_ += bend_increment_;
                    glide_position_ += glide_increment_;
                    *out++ = glide_position_ + bend_position_;
                }
                r -= e;
                bool ended = false;
                // A glide end overtaken by an earlier bend end differs from e, so the glide goes
                // on. The -1 for "no end" cannot match, as e is never negative.
                if (glide_end == e) {
                    glide_position_ = glide_target_;
                    glide_increment_ = 0.0f;
                    ended = true;
                }
                if (bend_end == e) {
                    bend_position_ = bend_target_;
                    bend_increment_ = 0.0f;
                    ended = true;
                }
                // The stop is sent when the last of the two ramps ends. If that is after 10
                // samples of a 64-sample block, r is 54 and the stamp is own_clock_ + 11.
                if (ended && glide_increment_ == 0.0f && bend_increment_ == 0.0f)
                    get_plug(PN_PITCH)->set_pin_state(own_clock_ + static_cast<uint32_t>(count - r) + 1, ST_STOP);
            }
        }
    }

    gate_.render(offset, count, may_sleep);
    velocity_.render(offset, count, may_sleep);
    aftertouch_.render(offset, count, may_sleep);

    if (may_sleep) set_sleep_routine();
}
