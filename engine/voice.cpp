/*
 * Plays notes on the voices of a polyphonic container. VoiceList chooses a voice for each note and
 * the Voice records the note's state, then queues an event on its note source, the one unit
 * generator through which the voice hears of notes. The choice rests on each voice's times and
 * flags: note_off_time is kHeld while the note is held, the release time afterwards and 0 once
 * suspended. Units are added first, then activate opens them; suspend and resume later take the
 * per-voice ones out of work and back.
 */
#include "engine/voice.h"

#include <algorithm>

#include "engine/kv_audio_master.h"
#include "engine/kv_exception.h"
#include "engine/note_source.h"
#include "engine/ug_base.h"

namespace {
constexpr const char* kSeveralNoteSources =
    "You have several 'MidiToCv', 'Soundfont Player', or 'Drum Trigger' modules together. Put each in it's own "
    "container.";

bool is_note_source(ug_base* u) { return dynamic_cast<note_source*>(u) != nullptr; }
}  // namespace

// ---- Voice --------------------------------------------------------------------

void Voice::add_ug(ug_base* u) {
    // Held first, so that the container deletes it also when the build fails.
    ugs.push_back(u);
    // A voice has at most one note source, since its note events go to a single unit. Adding the
    // same unit twice passes this check; a different one throws.
    if (is_note_source(u)) {
        if (note_source && note_source != u)
            throw KvException(KvException::kNoteSources, u, note_source, kSeveralNoteSources, u->message_title());
        note_source = u;
    }
}

void Voice::remove_ug(ug_base* u) {
    auto it = std::find(ugs.begin(), ugs.end(), u);
    if (it != ugs.end()) ugs.erase(it);
}

void Voice::queue_note_event(uint32_t time, int32_t type, int32_t ch, int32_t n, int32_t velocity) {
    if (!note_source) return;
    // The list's own pool serves first; before make_event_pool has run, the note source makes the
    // event itself.
    ug_event_pool* pool = list_ ? list_->event_pool() : nullptr;
    ug_event* e = pool ? pool->take(time, type, ch, n, velocity_payload(velocity))
                       : note_source->make_event(time, type, ch, n, velocity_payload(velocity));
    note_source->queue_event(e, true);
}

// Takes the voice over whatever its state, clearing what the last note left behind. Without a note
// source the state is still set, but note_on_time stays 0 and no event goes out.
void Voice::note_on(uint32_t time, int32_t ch, int32_t n, int32_t velocity) {
    note = static_cast<int16_t>(n);
    note_on_time = 0;
    note_off_time = kHeld;
    channel = static_cast<int16_t>(ch);
    fast_release_sent = 0;
    sustained = 0;
    free = 0;
    // Units come back before the note-on is queued, so the event finds them active.
    if (suspended) resume();
    if (note_source) {
        note_on_time = time;
        queue_note_event(time, UET_NOTE_ON, ch, n, velocity);
    }
}

// The release velocity is dropped: the event carries 0. Clearing sustained keeps a later pedal
// release from ending the note a second time.
void Voice::note_off(uint32_t time, int32_t ch, int32_t n, int32_t) {
    sustained = 0;
    note_off_time = time;
    queue_note_event(time, UET_NOTE_OFF, ch, n, 0);
}

void Voice::fast_release(uint32_t time, int32_t ch, int32_t n, int32_t velocity) {
    sustained = 0;
    fast_release_sent = 1;
    note_off_time = time;
    queue_note_event(time, UET_FAST_RELEASE, ch, n, velocity);
}

// A sustained voice still counts as held, so this is where its note-off finally happens, with the
// note the voice remembers.
void Voice::release_if_sustained(uint32_t time, int32_t ch) {
    if (sustained && channel == ch) note_off(time, ch, note, 64);
}

void Voice::suspend() {
    if (note_off_time == kHeld || suspended) return;
    for (ug_base* u : ugs)
        if (u->has_flag(UGF_PER_VOICE) && !u->has_flag(UGF_KEEP_WITH_VOICE)) u->suspend();
    suspended = 1;
    // Time 0 sorts before any real release time, so allocate_voice reuses suspended voices ahead
    // of ones released later.
    note_off_time = 0;
}

void Voice::resume() {
    for (ug_base* u : ugs)
        if (u->has_flag(UGF_PER_VOICE) && !u->has_flag(UGF_KEEP_WITH_VOICE)) u->resume();
    suspended = 0;
}

void Voice::request_suspend(uint32_t time) {
    if (!note_source) return;
    ug_event_pool* pool = list_ ? list_->event_pool() : nullptr;
    ug_event* e =
        pool ? pool->take(time, UET_SUSPEND, 0, 0, this) : note_source->make_event(time, UET_SUSPEND, 0, 0, this);
    note_source->queue_event(e, true);
}

// Master and voice index are set before open, so a unit can rely on both while opening. With a
// null master the units keep the one they have.
void Voice::activate(KvAudioMaster* master) {
    for (ug_base* u : ugs) {
        if (master) u->set_master(master);
        u->set_voice_index(voice_index);
        u->open();
    }
    activated = 1;
    suspended = 0;
}

void Voice::close() {
    if (!activated) return;
    for (ug_base* u : ugs) u->close();
    activated = 0;
}

// ---- VoiceList ------------------------------------------------------------------

VoiceList::VoiceList() { voices_.push_back(new Voice(this, 0)); }

// Units are deleted in the destructor's body, while pool_ still exists; members are destroyed only
// afterwards.
VoiceList::~VoiceList() { delete_voices(); }

void VoiceList::delete_voices() {
    while (!voices_.empty()) {
        Voice* v = voices_.back();
        while (!v->ugs.empty()) {
            ug_base* u = v->ugs.back();
            // Taken off the list before deletion, so the voice never lists a destroyed unit.
            v->ugs.pop_back();
            delete u;
        }
        delete v;
        voices_.pop_back();
    }
}

Voice* VoiceList::append_voice() {
    // The count before the push is the new voice's position, which keeps voice_index equal to its
    // place in voices_.
    auto* v = new Voice(this, voice_count());
    voices_.push_back(v);
    return v;
}

void VoiceList::make_event_pool(size_t capacity, ug_event_pool* backup) {
    if (!pool_) pool_ = std::make_unique<ug_event_pool>(capacity, backup);
}

void VoiceList::add_unit_generator(ug_base* u) { voices_.back()->add_ug(u); }

void VoiceList::add_to_voice(Voice* voice, ug_base* u) { voice->add_ug(u); }

// Picks the voice for a note: the given one, else voice 0 if free, else a new voice while below
// the polyphony, else the one released earliest, else the one held longest. With three voices at
// polyphony 3, voice 0 held, voice 1 released at 500 and voice 2 at 300, voice 2 is taken. If all
// are held since 100, 200 and 300, voice 0 is stolen.
int16_t VoiceList::allocate_voice(uint32_t time, int32_t ch, int32_t n, int32_t velocity, int32_t given) {
    int32_t chosen = given;
    if (chosen < 0) {
        if (voices_[0]->free) {
            chosen = 0;
        } else {
            int32_t oldest = -1;
            int32_t released = -1;
            for (int i = voice_count() - 1; i >= 0; --i) {
                Voice* v = voices_[static_cast<size_t>(i)];
                const bool is_released = v->note_off_time != Voice::kHeld;
                // A released voice still on this same note is cut short, so the repeated note does
                // not pile up. This moves its note_off_time to now, before the comparison below
                // reads it.
                if (v->channel == ch && v->note == n && is_released && !v->free && !v->fast_release_sent)
                    v->fast_release(time, ch, n, 64);
                if (oldest < 0 || static_cast<int32_t>(v->note_on_time) <
                                      static_cast<int32_t>(voices_[static_cast<size_t>(oldest)]->note_on_time))
                    oldest = i;
                const int32_t off = static_cast<int32_t>(v->note_off_time);
                // Held voices have INT_MAX here and so never count as released.
                if (off < INT_MAX &&
                    (released < 0 || off < static_cast<int32_t>(voices_[static_cast<size_t>(released)]->note_off_time)))
                    released = i;
            }
            if (voice_count() < polyphony_) {
                Voice* v = add_voice_on_demand();
                chosen = v ? v->voice_index : (released >= 0 ? released : oldest);
            } else {
                chosen = released >= 0 ? released : oldest;
            }
        }
    }
    // A given index outside the list falls back to voice 0, which the constructor guarantees.
    if (chosen < 0 || chosen >= voice_count()) chosen = 0;
    voices_[static_cast<size_t>(chosen)]->note_on(time, ch, n, velocity);
    return static_cast<int16_t>(chosen);
}

// Skips sustained voices: if a note is sustained and struck again, its next note-off ends the new
// voice and leaves the sustained one to the pedal.
int32_t VoiceList::find_held_voice(int32_t ch, int32_t n) const {
    for (int i = voice_count() - 1; i >= 0; --i) {
        const Voice* v = voices_[static_cast<size_t>(i)];
        if (v->channel == ch && v->note == n && v->note_off_time == Voice::kHeld && !v->sustained) return i;
    }
    return -1;
}

int32_t VoiceList::note_off(uint32_t time, int32_t ch, int32_t n, int32_t velocity) {
    // A negative note releases every voice, whatever its channel or state.
    if (n < 0) {
        for (Voice* v : voices_) v->note_off(time, ch, n, velocity);
        return 0;
    }
    const int32_t i = find_held_voice(ch, n);
    if (i >= 0) voices_[static_cast<size_t>(i)]->note_off(time, ch, n, velocity);
    return i;
}

void VoiceList::sustain_note(uint32_t, int32_t ch, int32_t n) {
    const int32_t i = find_held_voice(ch, n);
    if (i >= 0) voices_[static_cast<size_t>(i)]->sustained = 1;
}

void VoiceList::release_sustained(uint32_t time, int32_t ch) {
    for (Voice* v : voices_) v->release_if_sustained(time, ch);
}

void VoiceList::clear_voice_note(const ug_base* source) {
    for (Voice* v : voices_) {
        if (v->note_source != source) continue;
        v->note = 0;
        v->free = 1;
        return;
    }
}

// Reaches only opened voices, and in them the units that answer to this owner and have a master,
// whose sub-block end gives the event's time.
void VoiceList::send_program_change(const ug_base* owner, int32_t program) {
    for (Voice* v : voices_) {
        if (!v->activated) continue;
        for (ug_base* u : v->ugs)
            if (u->program_owner() == owner && u->master()) u->queue_program_change(u->master()->get_sub_block_end(), program);
    }
}
