#pragma once
// A fixed set of events made ahead of time, so that note handling on the
// audio thread takes events without allocating. An event from the pool goes
// back to it when disposed (ug_event::dispose); when the pool is empty a new
// event is made instead. The pool must outlive every queue its events are in.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/ug_event.h"

class ug_event_pool {
public:
    explicit ug_event_pool(size_t capacity);
    ug_event_pool(const ug_event_pool&) = delete;
    ug_event_pool& operator=(const ug_event_pool&) = delete;

    ug_event* take(uint32_t time, int32_t type, int32_t p1 = 0, int32_t p2 = 0, void* payload = nullptr);
    void give_back(ug_event* e);
    size_t free_count() const { return free_count_; }
    size_t capacity() const { return capacity_; }

private:
    std::unique_ptr<ug_event[]> events_;
    ug_event* free_ = nullptr;  // linked through `next`
    size_t capacity_;
    size_t free_count_ = 0;
};
