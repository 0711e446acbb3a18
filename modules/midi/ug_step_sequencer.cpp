#include "modules/midi/ug_step_sequencer.h"

#include <cmath>

#include "document/cug.h"
#include "document/pin_types.h"
#include "engine/uplug.h"
#include "modules/midi/step_seq_document.h"

namespace {
// Marks the tick events this unit queues from its own pool.
constexpr int32_t kTickMark = 0x5354;
constexpr int32_t kNotSounding = 9999;
constexpr int kMidiOutPin = 3;
// Sources of bars rendered by the document itself, apart from the serials
// of handed-over renderings.
constexpr uint64_t kDocumentSource = uint64_t{1} << 63;

int32_t limit_note(int32_t n) { return n < 0 ? 0 : (n > 127 ? 127 : n); }

// What a unit without a document plays: no pattern.
struct no_sequence {
    int32_t seq_current_pattern() const { return -1; }
    bool seq_song_mode() const { return false; }
    int32_t seq_song_entry(int32_t) const { return -1; }
    void BuildPatternEvents(int32_t, MidiBar&) const {}
};
}  // namespace

ug_step_sequencer::ug_step_sequencer() { set_block_routine(&ug_base::no_op_routine); }

ug_step_sequencer::~ug_step_sequencer() {
    // The queued ticks belong to the pool, which goes before the base.
    clear_queue();
}

void ug_step_sequencer::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3, "MIDI Channel"));
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "0", "", 0,
                                       "Used to Sync tempo to an external MIDI clock source."));
    pin_list_add(list, InterfaceObject(&ignore_program_change_, "Ignore Program Change", DR_PARAMETER, DT_BOOL, "0",
                                       "", 0, "Prevents this responding to patch changes from 'Patch Select' module"));
    pin_list_add(list, InterfaceObject(&midi_out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0,
                                       "Connect this to a Synth.  Also outputs MIDI time sync info."));
    pin_list_add(list, InterfaceObject(&sync_, "Sync", DR_PARAMETER, DT_ENUM, "0", "Internal,MIDI In", 0,
                                       "Synchronise Timing to MIDI Input, or Self-Generate Timing"));
}

step_seq_document* ug_step_sequencer::sequence() const { return dynamic_cast<step_seq_document*>(document()); }

void ug_step_sequencer::take_sequence(std::unique_ptr<const step_seq_image> image) { sequence_.publish(std::move(image)); }

const handed_over<step_seq_image>& ug_step_sequencer::handed_sequence() const {
    // A clone's original is a unit of its own class.
    return static_cast<const ug_step_sequencer*>(get_original())->sequence_;
}

void ug_step_sequencer::follow_sequence() {
    handed_sequence().read([this](const step_seq_image& s) {
        if (s.serial == seen_image_) return;
        seen_image_ = s.serial;
        step_seq_set_tempo(s.bpm);
    });
}

void ug_step_sequencer::step_seq_set_tempo(float bpm) {
    bpm_ = bpm;
    if (!(bpm > 1.0f)) bpm = 1.0f;  // also NaN
    if (bpm > 300.0f) bpm = 300.0f;
    const float rate = master() ? sample_rate() : 44100.0f;
    samples_per_tick_ = rate / (bpm * 0.4f);
}

int ug_step_sequencer::sounding_count() const {
    int n = 0;
    for (const sounding_note& s : sounding_) n += s.count;
    return n;
}

void ug_step_sequencer::open() {
    ug_control::open();
    step_seq_set_tempo(bpm_);
    follow_sequence();
    current_ = &bars_[0];
    external_running_ = false;
    song_started_ = false;
    bar_.store(0, std::memory_order_relaxed);
    step_seq_next_bar();
    if (sync_ == 0) {
        schedule_tick(own_clock());
        step_seq_send_system(0xFA);
    }
    set_block_routine(&ug_base::no_op_routine);
}

void ug_step_sequencer::schedule_tick(uint32_t time) {
    ug_event* e = tick_events_.free_count() > 0 ? tick_events_.take(time, UET_RUN_FUNCTION, kTickMark)
                                                : make_event(time, UET_RUN_FUNCTION, kTickMark);
    queue_event(e, true);
}

void ug_step_sequencer::process_with_events(int n) {
    drain_midi_input(midi_in_, channel_, 0);
    ug_base::process_with_events(n);
}

void ug_step_sequencer::handle_event(ug_event* e) {
    if (e->event_type == UET_MIDI) {
        step_seq_on_midi(static_cast<uint32_t>(e->parm1));
    } else if (e->event_type == UET_RUN_FUNCTION && !e->payload && e->parm1 == kTickMark) {
        step_seq_tick();
    } else {
        ug_control::handle_event(e);
    }
}

void ug_step_sequencer::step_seq_next_bar() {
    if (handed_sequence().read([this](const step_seq_image& s) { start_bar(s, s.bars ? s.bars->serial : 0); }))
        return;
    if (step_seq_document* doc = sequence()) {
        start_bar(*doc, kDocumentSource | document_edits_.load(std::memory_order_relaxed));
    } else {
        const no_sequence none;
        start_bar(none, kDocumentSource);
    }
}

template <class Sequence>
void ug_step_sequencer::start_bar(Sequence& seq, uint64_t source) {
    tick_ = 0;
    int32_t pattern = seq.seq_current_pattern();
    if (seq.seq_song_mode() && !song_ended_) {
        int32_t bar = bar_.load(std::memory_order_relaxed);
        if (song_started_) ++bar;
        song_started_ = true;
        if (bar >= kSongLength) {
            song_ended_ = true;
            pattern = -1;
        } else {
            pattern = seq.seq_song_entry(bar);
            if (pattern < 0) song_ended_ = true;
        }
        bar_.store(bar, std::memory_order_relaxed);
    }
    active_ = readers_[0].pending() ? &readers_[1] : &readers_[0];
    // A buffer plays again only when it holds the pattern as rendered last.
    // A new rendering goes into the other buffer: the previous bar's last
    // note off may still be read from this one.
    const auto holds = [pattern, source](const MidiBar& b) { return b.pattern == pattern && b.source == source; };
    if (!holds(*current_)) {
        current_ = current_ == &bars_[0] ? &bars_[1] : &bars_[0];
        if (!holds(*current_)) {
            current_->clear();
            seq.BuildPatternEvents(pattern, *current_);
            current_->pattern = pattern;
            current_->source = source;
        }
    }
    // A bar that never ends would stop the sequencer.
    if (current_->length <= 0) current_->length = kTicksPerStep;
    active_->start(current_);
    request_gui_update();
}

void ug_step_sequencer::push(uint32_t word) {
    MidiEvent e;
    e.time_stamp = own_clock();
    e.word = word;
    midi_out_.push(e);
}

void ug_step_sequencer::wake_receivers() {
    if (plug_count() > kMidiOutPin) get_plug(kMidiOutPin)->wake_downstream();
}

void ug_step_sequencer::note_on(int32_t note, int32_t velocity, int32_t out_channel) {
    sounding_note& s = sounding_[note & 0x7F];
    if (s.count == kMaxInstances) note_off(note, 0, out_channel);  // the oldest gives way
    s.transposes[s.count++] = transpose_;
    push(midi_word(static_cast<uint8_t>(0x90 | out_channel), static_cast<uint8_t>(limit_note(note + transpose_)),
                   static_cast<uint8_t>(velocity)));
}

void ug_step_sequencer::note_off(int32_t note, int32_t velocity, int32_t out_channel) {
    sounding_note& s = sounding_[note & 0x7F];
    if (s.count == 0) return;  // nothing of that note sounds
    const int32_t t = s.transposes[0];
    for (int i = 1; i < s.count; ++i) s.transposes[i - 1] = s.transposes[i];
    --s.count;
    push(midi_word(static_cast<uint8_t>(0x80 | out_channel), static_cast<uint8_t>(limit_note(note + t)),
                   static_cast<uint8_t>(velocity)));
}

void ug_step_sequencer::send_word(uint32_t word, int32_t out_channel) {
    const uint32_t status = word & 0xFF;
    if (status >= 0xF0) {
        push(word);
        return;
    }
    const int32_t data1 = static_cast<int32_t>((word >> 8) & 0x7F);
    const int32_t data2 = static_cast<int32_t>((word >> 16) & 0x7F);
    switch (status & 0xF0) {
        case 0x90:
            if (data2 == 0) {
                note_off(data1, 0, out_channel);  // a note on at velocity 0 ends the note
            } else {
                note_on(data1, data2, out_channel);
            }
            break;
        case 0x80: note_off(data1, data2, out_channel); break;
        default: push((word & 0xFFFF00u) | (status & 0xF0) | static_cast<uint32_t>(out_channel)); break;
    }
}

void ug_step_sequencer::play_due(bar_reader& r, int32_t out_channel) {
    if (!r.pending()) return;
    while (r.pending() && static_cast<int32_t>(r.bar->at(r.next).time_stamp) == r.waited) {
        const uint32_t word = r.bar->at(r.next).word;
        ++r.next;
        r.waited = 0;
        send_word(word, out_channel);
    }
    if (r.pending()) ++r.waited;
}

void ug_step_sequencer::set_beat(int32_t value) {
    beat_.store(value, std::memory_order_relaxed);
    request_gui_update();
}

void ug_step_sequencer::step_seq_tick() {
    follow_sequence();
    push(0xF8);
    const int32_t out_channel = channel_ >= 0 ? (channel_ & 0x0F) : 0;
    play_due(readers_[1], out_channel);
    play_due(readers_[0], out_channel);
    if (tick_ % 48 == 0) set_beat(100);
    if (tick_ % 48 == 12) set_beat(0);
    ++tick_;
    if (tick_ >= current_->length) step_seq_next_bar();
    if (sync_ == 0) {
        const float acc = samples_per_tick_ + fraction_;
        const float whole = std::floor(acc);
        fraction_ = acc - whole;
        schedule_tick(own_clock() + static_cast<uint32_t>(whole));
    }
    wake_receivers();
}

void ug_step_sequencer::step_seq_send_system(uint32_t word) {
    push(word);
    wake_receivers();
}

void ug_step_sequencer::step_seq_on_midi(uint32_t word) {
    const uint32_t status = word & 0xFF;
    if (status >= 0xF0) {
        if (sync_ != 1) return;
        switch (status) {
            case 0xF8:
                if (external_running_) step_seq_tick();
                break;
            case 0xFA:
                external_running_ = true;
                step_seq_rewind();
                step_seq_send_system(0xFA);
                break;
            case 0xFB:
                external_running_ = true;
                step_seq_send_system(0xFB);
                break;
            case 0xFC:
                external_running_ = false;
                step_seq_send_system(0xFC);
                step_seq_all_notes_off();
                break;
            default: break;
        }
        return;
    }
    if ((status & 0xF0) == 0x90) transpose_ = static_cast<int32_t>((word >> 8) & 0x7F) - 60;
}

void ug_step_sequencer::step_seq_rewind() {
    step_seq_all_notes_off();
    active_->start(current_);
    tick_ = 0;
}

void ug_step_sequencer::step_seq_all_notes_off() {
    const int32_t out_channel = channel_ >= 0 ? (channel_ & 0x0F) : 0;
    for (int32_t n = 0; n < 128; ++n)
        while (sounding_[n].count > 0) note_off(n, 0, out_channel);
    wake_receivers();
}
