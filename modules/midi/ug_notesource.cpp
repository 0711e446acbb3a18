/*
 * Turns MIDI words into voice allocations, releases and channel-wide events. One instance, the
 * master, drains the MIDI input; on_midi_message decodes each word, asks the voice list for voices
 * or posts bend and pressure to the clones playing on that channel. Events come in through
 * handle_event, which scales their values and calls the hooks that derived modules override.
 * Clones point to the master's channel table, so a bend stored there is seen by them all.
 */
#include "modules/midi/ug_notesource.h"

#include "document/pin_types.h"
#include "engine/container_services.h"
#include "engine/ug_lookup_list.h"
#include "engine/voice.h"
#include "modules/midi/midi14.h"

ug_notesource::ug_notesource() {
    set_flag(UGF_SORT_EARLY | UGF_PER_VOICE | UGF_KEEP_WITH_VOICE);
    set_block_routine(&ug_notesource::render_forwarder);
    envelopes_.reserve(4);
}

void ug_notesource::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3, "MIDI Channel"));
}

ug_notesource* ug_notesource::master_instance() {
    // An instance whose original is not a note source acts as its own master.
    auto* m = dynamic_cast<ug_notesource*>(get_original());
    return m ? m : this;
}

void ug_notesource::open() {
    // Null when the container is no voice list, hence the checks before each use of voices_.
    voices_ = dynamic_cast<VoiceList*>(get_container());
    ug_notesource* m = master_instance();
    if (m != this) {
        set_sort_order(m->sort_order() - 1);
        table_ = m->own_table_;
    }
    ug_base::open();
    if (m == this) {
        for (channel_state& c : own_table_) c = {0.0f, 2.0f};
    } else {
        // Only the master reads MIDI: a clone holds no place in the ring.
        midi_in_.set_source(nullptr);
    }
}

void ug_notesource::close() { ug_base::close(); }

void ug_notesource::process_with_events(int n) {
    if (is_master()) drain_midi_input(midi_in_, channel_, 0);
    ug_base::process_with_events(n);
}

void ug_notesource::handle_event(ug_event* e) {
    // A channel only for the note cases; MIDI, bend and pressure events carry other values in
    // parm1.
    const auto ch = static_cast<int16_t>(e->parm1);
    switch (e->event_type) {
        case UET_SUSPEND:
            if (e->payload) static_cast<Voice*>(e->payload)->suspend();
            break;
        case UET_MIDI: on_midi_message(e->time_stamp, static_cast<uint32_t>(e->parm1)); break;
        case UET_NOTE_ON: note_on(ch, e->parm2, payload_velocity(*e)); break;
        case UET_NOTE_OFF: note_off(ch, e->parm2, payload_velocity(*e)); break;
        case UET_FAST_RELEASE: note_steal(ch, e->parm2, payload_velocity(*e)); break;
        // Scales the centred bend to -1 up to just under 1: 4096 becomes 0.5.
        case UET_PITCH_BEND: on_pitch_bend(static_cast<float>(e->parm1) * (1.0f / 8192.0f)); break;
        case UET_CHANNEL_PRESSURE: on_channel_pressure(static_cast<float>(e->parm1) * (1.0f / 127.0f)); break;
        default: ug_base::handle_event(e); break;
    }
}

void ug_notesource::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    // After a channel change the input is drained for the new channel, so the offs of notes
    // already sounding might not arrive. They are released here with note -1, and last_channel_
    // keeps an unchanged value from doing it again.
    if (c && plugs_.size() > PN_CHANNEL && c->to == plugs_[PN_CHANNEL] && is_master() && channel_ != last_channel_) {
        if (voices_) voices_->note_off(time, 0, -1, 64);
        reset_notes();
        last_channel_ = channel_;
    }
    ug_base::on_plug_state_change(time, c, state);
}

void ug_notesource::note_on(int32_t channel, int32_t note, int32_t) {
    note_channel_ = static_cast<int16_t>(channel);
    note_ = static_cast<int16_t>(note);
}

void ug_notesource::post_event(EventProcessor* to, uint32_t time, int32_t type, int32_t p1, int32_t p2,
                               void* payload) {
    // With a voice list the event comes from its shared pool; otherwise the receiver makes it.
    ug_event_pool* pool = voices_ ? voices_->event_pool() : nullptr;
    ug_event* e = pool ? pool->take(time, type, p1, p2, payload) : to->make_event(time, type, p1, p2, payload);
    to->queue_event(e, true);
}

void ug_notesource::steal_envelopes(int32_t channel, int32_t note, int32_t velocity) {
    for (ug_base* env : envelopes_)
        post_event(env, own_clock_, UET_FAST_RELEASE, channel, note, velocity_payload(velocity));
}

// Reaches the clones whose latest note was on this channel, as note_on recorded it.
void ug_notesource::post_to_channel(uint32_t time, int32_t channel, int32_t type, int32_t p1) {
    for (it_ug_clones it(get_original()); !it.IsDone(); it.Next()) {
        auto* ns = static_cast<ug_notesource*>(it.Current());
        if (ns->note_channel_ == channel) post_event(ns, time, type, p1, 0);
    }
}

void ug_notesource::release_note(uint32_t time, int32_t ch, int32_t note, int32_t velocity) {
    if (!voices_) return;
    // While the pedal is down the note is handed over as sustained, and release_sustained ends it
    // when the pedal comes up.
    if (sustain_[ch])
        voices_->sustain_note(time, ch, note);
    else
        voices_->note_off(time, ch, note, velocity);
}

void ug_notesource::on_midi_message(uint32_t time, uint32_t word) {
    if ((word & 0xFFu) >= 0xF0u) return;
    uint32_t status = word & 0xF0u;
    const int32_t ch = static_cast<int32_t>(word & 0x0Fu);
    const int32_t d1 = static_cast<int32_t>((word >> 8) & 0xFFu);
    const int32_t d2 = static_cast<int32_t>((word >> 16) & 0xFFu);
    // Velocity 0 makes a note on a release, as MIDI defines.
    if (status == 0x90u && d2 == 0) status = 0x80u;
    switch (status) {
        case 0x80u: release_note(time, ch, d1, d2); break;
        case 0x90u:
            if (voices_) voices_->allocate_voice(time, ch, d1, d2, mono_mode_ != 0 ? 0 : -1);
            break;
        case 0xB0u: on_controller(time, ch, d1, d2); break;
        case 0xC0u:
            for (it_ug_clones it(get_original()); !it.IsDone(); it.Next()) it.Current()->on_program_change(ch, d1);
            break;
        case 0xD0u: post_to_channel(time, ch, UET_CHANNEL_PRESSURE, d1); break;
        case 0xE0u: {
            // Joins the two 7-bit halves around the centre: d1 = 0 and d2 = 96 give 32 * 128 =
            // 4096, stored as 0.5. The table serves notes that start later, the event those
            // already sounding.
            const int32_t b = (d2 - 64) * 128 + d1;
            table_[ch].bend = static_cast<float>(b) / 8192.0f;
            post_to_channel(time, ch, UET_PITCH_BEND, b);
            break;
        }
        default: break;  // polyphonic key pressure
    }
}

void ug_notesource::on_controller(uint32_t time, int32_t ch, int32_t controller, int32_t value) {
    switch (controller) {
        case 0: {
            int32_t bank = value;
            if (ch == 9 && bank == 0) bank = 128;  // drums on MIDI channel 10
            on_bank_select(ch, bank);
            break;
        }
        case 6:
        case 38:
            // Data entry counts only while registered parameter 0, the pitch bend range, is
            // selected. Coarse 2 and fine 0 make 256, and 256 / 128 is 2 semitones.
            if (parameter_number_ != 0) break;
            if (controller == 6)
                midi14_set_msb(data_entry_, value);
            else
                midi14_set_lsb(data_entry_, value);
            table_[ch].bend_range = static_cast<float>(data_entry_) / 128.0f;
            break;
        case 64:
        case 69:
            // Controllers 64 and 69 share one flag per channel. Sustained notes are released only
            // when the flag was set, so repeated pedal-up messages do nothing.
            if (value >= 64) {
                sustain_[ch] = 1;
            } else if (sustain_[ch]) {
                sustain_[ch] = 0;
                if (voices_) voices_->release_sustained(time, ch);
            }
            break;
        case 98:
        // Selecting a non-registered parameter makes the number differ from 0, so data entry meant
        // for it leaves the bend range alone.
        case 99: parameter_number_ = -1; break;
        case 100: midi14_set_lsb(parameter_number_, value); break;
        case 101: midi14_set_msb(parameter_number_, value); break;
        case 120:
        case 123:
            // Note -1 takes in all notes of the channel. The call goes past release_note, so a
            // held pedal does not turn it into a sustain.
            if (voices_) voices_->note_off(time, ch, -1, 64);
            break;
        default: break;
    }
}
