/*
 * Turns MIDI notes into trigger pulses and velocity levels. assign_voices must have numbered the
 * wired slots before open, which enters only numbered slots in the table that leads from a key to
 * its slot. on_midi_message maps a note to a key and passes it to the voice list; note_on and
 * note_off work on the slot's state and post timed events to this module. handle_event hands those
 * to pulse_edge, which sets the trigger level, and render_block writes the outputs until every
 * countdown has run out, then sleeps.
 */
#include "modules/midi/ug_drum_trigger.h"

#include "common/conversions.h"
#include "document/pin_types.h"
#include "engine/samp_block.h"
#include "engine/uplug.h"
#include "engine/voice.h"

namespace {

struct slot_record {
    const char* trigger;
    int32_t key;
};
// In the order of kGroupPins and slot_index. The user slots' keys 0 to 3 are the values drum_key
// returns for a match in user_notes_, so the two must stay in step.
constexpr slot_record kSlotRecords[ug_drum_trigger::kSlots] = {
    {"Kick Trig", 35},  {"Snare Trig", 38}, {"Hi Hat Trig", 42}, {"Cow Bell Trig", 56}, {"Tom1 Trig", 45},
    {"Tom2 Trig", 47},  {"Tom3 Trig", 50},  {"Clap Trig", 39},   {"Crash Trig", 49},    {"Tamb Trig", 54},
    {"Ride Trig", 51},  {"User1 Trig", 0},  {"User2 Trig", 1},   {"User3 Trig", 2},     {"User4 Trig", 3},
};

// The General MIDI notes that share a slot's key.
int32_t general_midi_alias(int32_t note) {
    // Each result but the default is a key in kSlotRecords: 43 gives 45 and so plays Tom1.
    switch (note) {
        case 36: return 35;
        case 40: return 38;
        case 41:
        case 43: return 45;
        case 44:
        case 46: return 42;
        case 48: return 47;
        case 57: return 49;
        default: return note;
    }
}

void add_output(InterfaceObjectArray& list, const char* name) {
    pin_list_add(list, InterfaceObject(nullptr, name, DR_OUT, DT_FSAMPLE, "0", "", 0, ""));
}

}  // namespace

// The steps follow declare_pins: the hi-hat at 9 has three outputs, so the next group starts at
// 12, and the four note parameters take pins 32 to 35, between User2 at 30 and User3 at 36.
const int ug_drum_trigger::kGroupPins[kSlots] = {5, 7, 9, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 36, 38};

ug_drum_trigger::ug_drum_trigger() {
    clear_flag(UGF_PER_VOICE);  // one instance for all voices
    // No key leads to a slot until open has run.
    for (int32_t& k : key_table_) k = -1;
    for (drum_slot& s : slots_) s.velocity.init(smart_output::MODE_LINEAR, 4);
}

void ug_drum_trigger::declare_pins(InterfaceObjectArray& list) {
    ug_notesource::declare_pins(list);
    pin_list_add(list, InterfaceObject(nullptr, "Open HH Decay", DR_IN, DT_FSAMPLE, "5", "", 0x1,
                                       "Three different MIDI notes can trigger a hi-hat, but each one will vary the "
                                       "'Hi Hat Decay' output, which you can connect to an envelope generator"));
    pin_list_add(list, InterfaceObject(nullptr, "Pedal HH Decay", DR_IN, DT_FSAMPLE, "3.5", "", 0x1, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Close HH Decay", DR_IN, DT_FSAMPLE, "2.5", "", 0x1, ""));
    // Other methods fetch these pins by number, so the order here has to match the pin enum and
    // kGroupPins. This loop ends with User2; the last two user slots follow the note parameters.
    for (int s = 0; s <= 12; ++s) {
        add_output(list, kSlotRecords[s].trigger);
        add_output(list, "Vel");
        if (s == SLOT_HI_HAT) add_output(list, "Hi Hat Decay");
    }
    static const char* const names[kUserNotes] = {"User1 Note #", "User2 Note #", "User3 Note #", "User4 Note #"};
    static const char* const defaults[kUserNotes] = {"62", "64", "70", "37"};
    for (int u = 0; u < kUserNotes; ++u)
        pin_list_add(list, InterfaceObject(&user_notes_[u], names[u], DR_PARAMETER, DT_ENUM, defaults[u],
                                           "range 0,127", 0,
                                           u % 2 == 0 ? "Set this to the MIDI note number of the percussion you "
                                                        "want to use"
                                                      : ""));
    for (int s = 13; s < kSlots; ++s) {
        add_output(list, kSlotRecords[s].trigger);
        add_output(list, "Vel");
    }
}

// Gives the wired slots consecutive numbers. With just the kick and the hi-hat wired, they get
// voices 1 and 2 and the answer is 2; a slot without a wire is not numbered.
int32_t ug_drum_trigger::assign_voices() {
    int32_t number = 1;  // voice 0 holds this instance and plays no drum
    for (int s = 0; s < kSlots; ++s) {
        const int first = kGroupPins[s];
        const int last = first + (s == SLOT_HI_HAT ? 2 : 1);
        bool wired = false;
        for (int p = first; p <= last && p < plug_count(); ++p) {
            UPlug* out = get_plug(p);
            for (connector* c : out->connections) {
                // Only connectors that start at this output count as wiring.
                if (c->from != out) continue;
                // The outputs of one group hand on the same number, so the modules behind a
                // trigger and behind its velocity share a voice.
                c->to->owner->propagate_voice_down(number);
                wired = true;
            }
        }
        if (wired) slots_[s].voice = number++;
    }
    return number - 1;
}

void ug_drum_trigger::open() {
    ug_notesource::open();
    for (int s = 0; s < kSlots; ++s) {
        drum_slot& d = slots_[s];
        d.key = kSlotRecords[s].key;
        d.trigger = get_plug(kGroupPins[s]);
        d.trigger_block = d.trigger->get_sample_block();
        d.velocity.attach(get_plug(kGroupPins[s] + 1));
    }
    // An unwired slot is left out: its key stays at -1 and on_midi_message ignores its notes.
    for (int s = kSlots - 1; s >= 0; --s)
        if (slots_[s].voice > 0) key_table_[slots_[s].key] = s;
    decay_block_ = get_plug(PN_HI_HAT_DECAY)->get_sample_block();
    // 882 samples at 44.1 kHz. note_off and pulse_edge both count with this length.
    minimum_pulse_ = ms_to_samples(kMinimumPulseMs, static_cast<int>(sample_rate()));
}

void ug_drum_trigger::resume() {
    ug_base::resume();
    for (drum_slot& d : slots_) d.velocity.restart_countdown();
}

// With the default user notes, 62 gives key 0 and 37 gives key 3; 40 gives 38 by its alias, and 60
// gives -1 because it lies past the key table. If two user notes are equal, the lower slot
// answers.
int32_t ug_drum_trigger::drum_key(int32_t note) const {
    // The user notes come first, also over a General MIDI drum note. Notes
    // 0 to 3 that are no user note share the user slots' keys, so they play
    // those slots.
    for (int u = 0; u < kUserNotes; ++u)
        if (note == user_notes_[u]) return u;
    const int32_t key = general_midi_alias(note);
    return key >= 0 && key < kKeys ? key : -1;
}

void ug_drum_trigger::on_midi_message(uint32_t time, uint32_t word) {
    uint32_t status = word & 0xF0u;
    const int32_t ch = static_cast<int32_t>(word & 0x0Fu);
    const int32_t note = static_cast<int32_t>((word >> 8) & 0xFFu);
    const int32_t velocity = static_cast<int32_t>((word >> 16) & 0xFFu);
    // In MIDI a note on with velocity 0 is a note off; it must not start a pulse.
    if (status == 0x90u && velocity == 0) status = 0x80u;
    if (status != 0x80u && status != 0x90u) return;  // no controllers, programs or bend for a drum
    const int32_t key = drum_key(note);
    const int32_t slot = slot_of_key(key);
    VoiceList* voices = voice_list();
    if (slot < 0 || !voices) return;
    if (status == 0x80u) {
        // Note on and note off both name the drum by its key, so the off of note 36 goes out under
        // the key 35 that its note on used.
        voices->note_off(time, ch, key, velocity);
        return;
    }
    if (slots_[slot].voice <= 0) return;
    // The MIDI note, not the key, chooses the hi-hat's decay.
    float decay = decay_value_;
    // A note that is none of these three keeps the last decay, so decay_changed stays false and
    // the decay output is left alone.
    if (note == 42)
        decay = get_plug(PN_CLOSE_HH_DECAY)->get_value();
    else if (note == 44)
        decay = get_plug(PN_PEDAL_HH_DECAY)->get_value();
    else if (note == 46)
        decay = get_plug(PN_OPEN_HH_DECAY)->get_value();
    const bool decay_changed = decay != decay_value_;
    if (decay_changed) {
        decay_value_ = decay;
        decay_countdown_ = sub_block_size();
    }
    // Asking for the slot's own voice brings a repeated hit back to the voice the drum already
    // has.
    voices->allocate_voice(time, ch, key, velocity, slots_[slot].voice);
    if (decay_changed) {
        get_plug(PN_HI_HAT_DECAY)->set_pin_state(own_clock(), ST_ONE_OFF);
        set_block_routine(&ug_drum_trigger::render_block);
    }
}

void ug_drum_trigger::note_on(int32_t channel, int32_t key, int32_t velocity) {
    ug_notesource::note_on(channel, key, velocity);
    set_block_routine(&ug_drum_trigger::render_block);
    const int32_t slot = slot_of_key(key);
    if (slot < 0) return;
    drum_slot& d = slots_[slot];
    const uint32_t now = own_clock();
    // A pulse still high from the last hit is pulled down first, so the rise kTriggerDelay samples
    // later is a new edge even in a fast roll.
    d.trigger_level = 0.0f;
    d.trigger->set_pin_state(now, ST_ONE_OFF);
    d.velocity.set_value(now, static_cast<float>(velocity) / 127.0f);
    // A full sub-block of samples has to be written before the whole buffer holds the level.
    // Starting at offset 20 of 64, the first pass writes 44 samples and the next one covers the
    // remaining 20.
    d.countdown = sub_block_size();
    d.pulse_start = now;
    // parm1 carries the slot and parm2 the direction: 1 for the rise, 0 for the fall that note_off
    // posts.
    post_event(this, now + kTriggerDelay, UET_DRUM_PULSE, slot, 1);
}

// The pulse ends at the later of two times: 3 samples from now, or minimum_pulse_ after the note
// on. At 44.1 kHz a note on at 1000 with its off at 1100 ends at 1882; with its off at 5000 it
// ends at 5003.
void ug_drum_trigger::note_off(int32_t, int32_t key, int32_t) {
    const int32_t slot = slot_of_key(key);  // the key -1 of an all-voices note off has none
    if (slot < 0) return;
    const drum_slot& d = slots_[slot];
    const uint32_t now = own_clock();
    uint32_t end = now + kTriggerDelay;
    const uint32_t shortest = d.pulse_start + static_cast<uint32_t>(minimum_pulse_);
    // Unsigned, like every time here: wraps after 2^32 samples (about 27
    // hours at 44.1 kHz).
    if (shortest > end) end = shortest;
    post_event(this, end, UET_DRUM_PULSE, slot, 0);
}

void ug_drum_trigger::handle_event(ug_event* e) {
    if (e->event_type == UET_DRUM_PULSE) {
        pulse_edge(e->parm1, e->parm2 != 0);
        return;
    }
    // A drum's voice is released at its note off, which can come before
    // the end of its pulse: while the trigger is high the voice is not put
    // to sleep (its monitor asks again at every pass).
    const auto* voice = static_cast<Voice*>(e->payload);
    if (e->event_type == UET_SUSPEND && voice && trigger_high_in(voice->voice_index)) return;
    ug_notesource::handle_event(e);
}

// Requiring a number above 0 keeps slots without a voice, and voice 0, out of the answer.
bool ug_drum_trigger::trigger_high_in(int32_t voice) const {
    for (const drum_slot& d : slots_)
        if (d.voice == voice && d.voice > 0 && d.trigger_level > 0.0f) return true;
    return false;
}

void ug_drum_trigger::pulse_edge(int32_t slot, bool start) {
    if (slot < 0 || slot >= kSlots) return;
    set_block_routine(&ug_drum_trigger::render_block);
    drum_slot& d = slots_[slot];
    const uint32_t now = own_clock();
    // The end of an earlier note, arriving after a newer note on of the
    // slot, changes nothing. Unsigned: wraps after about 27 hours at 44.1 kHz.
    if (!start && now - static_cast<uint32_t>(minimum_pulse_) < d.pulse_start) return;
    d.trigger_level = start ? 1.0f : 0.0f;
    d.countdown = sub_block_size();
    d.trigger->set_pin_state(now, ST_ONE_OFF);
}

void ug_drum_trigger::render_block(int offset, int count) {
    bool done = true;
    for (int s = kSlots - 1; s >= 0; --s) {
        drum_slot& d = slots_[s];
        d.velocity.render(offset, count, done);
        // An idle trigger's buffer already holds its level. The countdown may drop below 0, since
        // a pass can be longer than what was left.
        if (d.countdown <= 0) continue;
        d.trigger_block->fill(offset, count, d.trigger_level);
        d.countdown -= count;
        done = false;
    }
    if (decay_countdown_ > 0) {
        decay_block_->fill(offset, count, decay_value_);
        decay_countdown_ -= count;
        // Sleep waits for a later pass, when the decay has been written out too.
        return;
    }
    if (done) set_sleep_routine();
}
