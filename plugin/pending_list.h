#pragma once
// The application's first-in first-out list of objects waiting for a
// refresh on the GUI thread. The GUI thread takes the whole list out under
// the lock and refreshes outside it. A push allocates nothing while the
// list has room, and the GUI thread keeps room for twice the most it has
// drained at once. The audio thread never waits for the lock: when another
// thread holds it, the object goes into one of a fixed set of side slots
// that the next push or drain takes over (and only when every slot is
// taken, onto a heap stack).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class Refreshable;
class CUG;

class PendingList {
public:
    static constexpr size_t kInitialRoom = 256;
    static constexpr size_t kSideSlots = 32;

    PendingList();
    ~PendingList();
    PendingList(const PendingList&) = delete;
    PendingList& operator=(const PendingList&) = delete;

    // Any thread. `pending` (may be null) is the document whose pending
    // byte the caller set; drain and clear reset it.
    void Push(Refreshable* object, CUG* pending = nullptr);
    // GUI thread: refreshes every listed object once, in order, the
    // pending byte cleared first. Objects pushed meanwhile wait for the
    // next drain. A refresh that clears the list ends the drain: the
    // entries after it are dropped as well, not refreshed.
    void Drain();
    // Drops every entry (also those a drain in progress has still to
    // refresh) and clears their pending bytes.
    void Clear();
    bool Empty();
    size_t Size();
    // GUI thread: room for `count` entries before a push allocates.
    void Reserve(size_t count);
    size_t Room();

private:
    struct entry {
        Refreshable* object;
        CUG* pending;
    };
    struct side_node {
        entry e;
        side_node* next;
    };
    struct side_slot {
        std::atomic<Refreshable*> object{nullptr};
        CUG* pending = nullptr;  // written before the object is stored
    };
    // Under the lock: moves the side slots and the side stack to the list.
    void take_side_entries();
    bool push_to_side_slot(Refreshable* object, CUG* pending);
    // Under the lock: the drained entries, the list left with its room.
    std::vector<entry> take_all();
    void keep_spare(std::vector<entry>&& spare);

    std::mutex mutex_;
    std::vector<entry> list_;
    std::vector<entry> spare_;  // a drained list's storage, for the next drain
    size_t room_ = kInitialRoom;
    side_slot slots_[kSideSlots];
    std::atomic<side_node*> side_{nullptr};
    std::atomic<uint64_t> clears_{0};  // Clear calls so far
};
