#pragma once
// Timed calls of a unit generator carried by events of its own, so that a
// unit that calls itself back regularly (a filter's settle check, a file
// player's next step, a recorder's flush) never allocates on the audio
// thread. The owner handles the events in handle_event (is_timer_event,
// then the call number in parm1).
#include <cstddef>
#include <cstdint>

#include "engine/ug_event_pool.h"

class ug_base;

class unit_timer {
public:
    // `events`: how many calls may be pending at once; a call beyond them
    // takes an event of the engine's pool.
    explicit unit_timer(ug_base* owner, size_t events = 2) : owner_(owner), pool_(events) {}
    // Takes its events that are still queued back out of the owner's queue.
    ~unit_timer();
    unit_timer(const unit_timer&) = delete;
    unit_timer& operator=(const unit_timer&) = delete;

    // Queues call `call` for the owner at `time` (waking it).
    void post(uint32_t time, int32_t call);
    // Takes every pending call of this timer out of the owner's queue.
    void cancel();
    static bool is_timer_event(const ug_event& e) { return e.event_type == kTimerEvent; }

private:
    static constexpr int32_t kTimerEvent = 0x4611;
    ug_base* owner_;
    ug_event_pool pool_;
};
