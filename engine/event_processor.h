#pragma once
// Base of every engine object: a queue of events in time-stamp order, an own
// sample clock, a sort order and the links of the master's active list.
#include <cstdint>

#include "engine/ug_event.h"

class KvAudioMaster;
class connector;

// Unit-generator flags (the flags word).
enum ug_flags : uint32_t {
    UGF_CONTAINER_IO = 0x1,       // the container's IO module
    UGF_DISPLAY = 0x2,            // only watches a signal
    UGF_PER_VOICE = 0x4,          // cloned per voice, suspended with it
    UGF_MARK_UPSTREAM = 0x8,      // upstream of a per-voice-dependent input
    UGF_MARK_DOWNSTREAM = 0x10,   // downstream of the note source
    UGF_KEEP_WITH_VOICE = 0x20,   // never suspended with its voice
    UGF_VOICE_STOP = 0x40,        // voice marking and propagation stop here
    UGF_SUSPENDED = 0x80,
    UGF_OPEN = 0x100,
    UGF_NEVER_SUSPEND = 0x200,
    UGF_CLONE = 0x800,
    UGF_SORT_EARLY = 0x2000,      // sort order gets 200 added
};

class EventProcessor {
public:
    explicit EventProcessor(KvAudioMaster* master = nullptr);
    virtual ~EventProcessor();
    EventProcessor(const EventProcessor&) = delete;
    EventProcessor& operator=(const EventProcessor&) = delete;

    // Re-enters the master's active list when sleeping.
    virtual void wake();
    virtual void process_with_events(int sample_count) {}
    virtual void on_gui_message(int32_t code, int32_t value) {}
    virtual void handle_event(ug_event* e) {}

    // Inserts after every event with a time stamp not greater than its own;
    // with `wake` a sleeping, not suspended object is woken first.
    void queue_event(ug_event* e, bool wake = true);
    // An event from the engine's pool (made with new without a master).
    ug_event* make_event(uint32_t time, int32_t type, int32_t p1 = 0, int32_t p2 = 0, void* payload = nullptr);
    void clear_queue();
    ug_event* first_event() const { return head_; }
    bool queue_empty() const { return head_ == nullptr; }
    // Unlinks an event from the queue (the caller owns it afterwards).
    void unlink_event(ug_event* e);
    // Moves every event before the master clock to it; own clock := master clock.
    void align_to_master_clock();
    // Keeps only the latest state change of `c` stamped before the grid start.
    void drop_stale_state_changes(const connector* c);
    // Own clock minus the master's grid start.
    int block_offset() const;

    uint32_t get_flags() const { return flags_; }
    void set_flags(uint32_t f) { flags_ = f; }
    void set_flag(uint32_t f) { flags_ |= f; }
    void clear_flag(uint32_t f) { flags_ &= ~f; }
    bool has_flag(uint32_t f) const { return (flags_ & f) != 0; }

    bool is_sleeping() const { return sleeping_ != 0; }
    void set_sleeping(bool s) { sleeping_ = s ? 1 : 0; }
    uint32_t own_clock() const { return own_clock_; }
    void set_own_clock(uint32_t t) { own_clock_ = t; }
    KvAudioMaster* master() const { return master_; }
    void set_master(KvAudioMaster* m) { master_ = m; }
    int32_t sort_order() const { return sort_order_; }
    void set_sort_order(int32_t s) { sort_order_ = s; }
    EventProcessor* next_active() const { return next_active_; }
    EventProcessor* prev_active() const { return prev_active_; }

protected:
    friend class KvAudioMaster;

    ug_event* head_ = nullptr;
    ug_event* tail_ = nullptr;
    uint32_t flags_ = 0;
    uint8_t sleeping_ = 0;
    EventProcessor* prev_active_ = nullptr;
    EventProcessor* next_active_ = nullptr;
    bool listed_ = false;
    uint32_t own_clock_ = 0;
    KvAudioMaster* master_ = nullptr;
    int32_t sort_order_ = -1;
};
