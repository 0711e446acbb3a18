#pragma once
// The timed calls of a filter (the preset at open, the settle checks),
// carried by events of the unit's own: a streaming filter checks once a
// second without allocating on the audio thread. The owner handles the
// events in handle_event (is_timer_event, then the call number in parm1).
#include <cstdint>

#include "engine/ug_event_pool.h"

class ug_base;

class filter_timer {
public:
    explicit filter_timer(ug_base* owner) : owner_(owner), pool_(kEvents) {}
    // Takes its events that are still queued back out of the owner's queue.
    ~filter_timer();
    filter_timer(const filter_timer&) = delete;
    filter_timer& operator=(const filter_timer&) = delete;

    // Queues call `call` for the owner at `time` (waking it).
    void post(uint32_t time, int32_t call);
    static bool is_timer_event(const ug_event& e) { return e.event_type == kTimerEvent; }

private:
    // A filter keeps at most one check and the preset pending.
    static constexpr size_t kEvents = 2;
    static constexpr int32_t kTimerEvent = 0x4611;
    ug_base* owner_;
    ug_event_pool pool_;
};
