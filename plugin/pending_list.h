#pragma once
// The application's first-in first-out list of objects waiting for a
// refresh on the GUI thread. The GUI thread takes the whole list out under
// the lock and refreshes outside it; the audio thread never waits for the
// lock: when the GUI thread holds it, the object goes onto a lock-free side
// stack that the next push or drain takes over.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

class Refreshable;
class CUG;

class PendingList {
public:
    PendingList() = default;
    ~PendingList();
    PendingList(const PendingList&) = delete;
    PendingList& operator=(const PendingList&) = delete;

    // Any thread. `pending` (may be null) is the document whose pending
    // byte the caller set; drain and clear reset it.
    void Push(Refreshable* object, CUG* pending = nullptr);
    // GUI thread: refreshes every listed object once, in order, the
    // pending byte cleared first. Objects pushed meanwhile wait for the
    // next drain.
    void Drain();
    // Drops every entry and clears their pending bytes.
    void Clear();
    bool Empty();
    size_t Size();

private:
    struct entry {
        Refreshable* object;
        CUG* pending;
    };
    struct side_node {
        entry e;
        side_node* next;
    };
    // Under the lock: moves the side stack, oldest first, to the list.
    void take_side_stack();

    std::mutex mutex_;
    std::deque<entry> list_;
    std::atomic<side_node*> side_{nullptr};
};
