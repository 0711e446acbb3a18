#pragma once
// The timed calls of a unit generator (a filter's settle checks, a meter's
// refresh, a monitor's print period), carried by events of the unit's own
// so that a periodic call allocates nothing on the audio thread. The owner
// handles the events in handle_event (is_timer_event, then the call number
// in parm1). More calls pending than the timer holds are still carried,
// by events made with new.
#include <cstddef>
#include <cstdint>

#include "engine/ug_event_pool.h"

class ug_base;

class unit_timer {
public:
    explicit unit_timer(ug_base* owner, size_t events = 2) : owner_(owner), pool_(events) {}
    // Takes its events that are still queued back out of the owner's queue.
    ~unit_timer();
    unit_timer(const unit_timer&) = delete;
    unit_timer& operator=(const unit_timer&) = delete;

    // Queues call `call` for the owner at `time` (waking it).
    void post(uint32_t time, int32_t call);
    static bool is_timer_event(const ug_event& e) { return e.event_type == kTimerEvent; }

private:
    static constexpr int32_t kTimerEvent = 0x4611;
    ug_base* owner_;
    ug_event_pool pool_;
};
