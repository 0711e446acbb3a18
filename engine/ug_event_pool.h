#pragma once
// Events made ahead of time, so that the audio thread takes events without
// allocating. An event from a pool goes back to it when disposed
// (ug_event::dispose). Only the GUI thread (or the thread that builds the
// engine) adds events: it hands a block over, and the audio thread takes the
// block into its free list at its next take. The audio thread asks for more
// (wants_growth) once a quarter of the events is left. A pool that runs dry
// takes from its backup pool; the last pool makes a single event with new.
// The pool must outlive every queue its events are in.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ug_event.h"

class ug_event_pool {
public:
    explicit ug_event_pool(size_t capacity, ug_event_pool* backup = nullptr);
    ~ug_event_pool();
    ug_event_pool(const ug_event_pool&) = delete;
    ug_event_pool& operator=(const ug_event_pool&) = delete;

    // Audio thread (or the building thread while no audio runs).
    ug_event* take(uint32_t time, int32_t type, int32_t p1 = 0, int32_t p2 = 0, void* payload = nullptr);
    void give_back(ug_event* e);

    // GUI thread: `count` more events, taken over by the audio thread at its
    // next take.
    void grow(size_t count);
    // GUI thread: grows by the present capacity when the audio thread asked.
    void grow_if_wanted();
    // While no audio thread takes from the pool (the engine build): at
    // least `count` events ready in the free list.
    void keep_free(size_t count);
    bool wants_growth() const { return wants_growth_.load(std::memory_order_relaxed); }

    size_t free_count() const { return free_count_; }
    // Every event the pool has made (handed over or not).
    size_t capacity() const { return capacity_.load(std::memory_order_relaxed); }
    // Events the pool had to make with new since it was built.
    size_t allocated_count() const { return allocated_; }
    void set_backup(ug_event_pool* backup) { backup_ = backup; }

private:
    void adopt_handed_over();
    void note_level();

    std::vector<std::unique_ptr<ug_event[]>> blocks_;  // GUI thread
    ug_event* free_ = nullptr;                          // audio thread, linked through `next`
    size_t free_count_ = 0;
    std::atomic<ug_event*> handed_over_{nullptr};       // GUI -> audio
    std::atomic<size_t> handed_over_count_{0};
    std::atomic<size_t> capacity_{0};
    std::atomic<bool> wants_growth_{false};
    ug_event_pool* backup_;
    size_t allocated_ = 0;
};
