#pragma once
// The voices of a polyphonic container: the unit generators of each voice
// with its note state, and the allocation, release and stealing of voices
// by the notes a note source receives.
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ug_event_pool.h"

class ug_base;
class VoiceList;
class ug_voice_monitor;
class KvAudioMaster;

class Voice {
public:
    static constexpr uint32_t kHeld = static_cast<uint32_t>(INT_MAX);

    Voice(VoiceList* list, int32_t index) : voice_index(index), list_(list) {}

    // Appends u; a second note source fails the build (KvException 2).
    void add_ug(ug_base* u);
    void remove_ug(ug_base* u);
    void note_on(uint32_t time, int32_t channel, int32_t note, int32_t velocity);
    void note_off(uint32_t time, int32_t channel, int32_t note, int32_t velocity);
    void fast_release(uint32_t time, int32_t channel, int32_t note, int32_t velocity);
    void release_if_sustained(uint32_t time, int32_t channel);
    // Only a released voice not yet suspended: its per-voice unit
    // generators (but those kept with the voice) leave the active list.
    void suspend();
    void resume();
    // Asks the note source to suspend this voice (UET_SUSPEND at `time`).
    void request_suspend(uint32_t time);
    // Opens every unit generator with this voice's index.
    void activate(KvAudioMaster* master);
    void close();
    bool is_held() const { return note_off_time == kHeld; }
    VoiceList* list() const { return list_; }

    std::vector<ug_base*> ugs;
    ug_base* note_source = nullptr;
    uint32_t note_off_time = 0;  // kHeld while held; 0 never used or suspended
    uint32_t note_on_time = 0;
    int16_t channel = 0;
    int16_t note = 0;
    uint8_t fast_release_sent = 0;
    int32_t voice_index;
    uint8_t suspended = 0;
    uint8_t activated = 0;
    uint8_t sustained = 0;
    // Free for a new note: never used, or cleared by its note source. Kept
    // apart from the note, since note 0 is a note like any other.
    uint8_t free = 1;
    ug_voice_monitor* monitor = nullptr;

private:
    void queue_note_event(uint32_t time, int32_t type, int32_t channel, int32_t note, int32_t velocity);
    VoiceList* list_;
};

class VoiceList {
public:
    VoiceList();
    virtual ~VoiceList();
    VoiceList(const VoiceList&) = delete;
    VoiceList& operator=(const VoiceList&) = delete;

    virtual void add_unit_generator(ug_base* u);
    void add_to_voice(Voice* voice, ug_base* u);
    // The voice index used (16 bits).
    int16_t allocate_voice(uint32_t time, int32_t channel, int32_t note, int32_t velocity, int32_t given = -1);
    int32_t note_off(uint32_t time, int32_t channel, int32_t note, int32_t velocity);
    void sustain_note(uint32_t time, int32_t channel, int32_t note);
    void release_sustained(uint32_t time, int32_t channel);
    void clear_voice_note(const ug_base* note_source);
    void send_program_change(const ug_base* program_owner, int32_t program);
    int32_t find_held_voice(int32_t channel, int32_t note) const;

    int voice_count() const { return static_cast<int>(voices_.size()); }
    Voice* voice(int i) const { return voices_[static_cast<size_t>(i)]; }
    int16_t polyphony() const { return polyphony_; }
    void set_polyphony(int16_t p) { polyphony_ = p; }
    ug_event_pool* event_pool() { return pool_.get(); }
    // Events kept for note handling; made at the end of the build. When
    // they run out, note events come from `backup` (the engine's pool).
    void make_event_pool(size_t capacity, ug_event_pool* backup);

protected:
    // A new voice at the end of the list, cloned from voice 0 and opened
    // (on demand while running).
    virtual Voice* add_voice_on_demand() = 0;
    Voice* append_voice();
    // Deletes every unit generator, voice by voice from the last.
    void delete_voices();

    std::vector<Voice*> voices_;
    int16_t polyphony_ = 8;
    std::unique_ptr<ug_event_pool> pool_;
};
