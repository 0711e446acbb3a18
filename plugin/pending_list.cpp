#include "plugin/pending_list.h"

#include <algorithm>

#include "document/cug.h"
#include "document/refreshable.h"

namespace {
// A side slot claimed by a writer that has not stored its object yet.
Refreshable* const kClaimed = reinterpret_cast<Refreshable*>(alignof(Refreshable));
}  // namespace

PendingList::PendingList() { list_.reserve(room_); }

PendingList::~PendingList() { Clear(); }

bool PendingList::push_to_side_slot(Refreshable* object, CUG* pending) {
    for (side_slot& s : slots_) {
        Refreshable* expected = nullptr;
        if (!s.object.compare_exchange_strong(expected, kClaimed)) continue;
        s.pending = pending;
        s.object.store(object, std::memory_order_release);
        return true;
    }
    return false;
}

void PendingList::take_side_entries() {
    for (side_slot& s : slots_) {
        Refreshable* object = s.object.load(std::memory_order_acquire);
        if (!object || object == kClaimed) continue;  // a claimed slot waits for the next take
        list_.push_back({object, s.pending});
        s.object.store(nullptr, std::memory_order_release);
    }
    side_node* n = side_.exchange(nullptr);
    side_node* reversed = nullptr;
    while (n) {
        side_node* next = n->next;
        n->next = reversed;
        reversed = n;
        n = next;
    }
    while (reversed) {
        side_node* next = reversed->next;
        list_.push_back(reversed->e);
        delete reversed;
        reversed = next;
    }
}

void PendingList::Push(Refreshable* object, CUG* pending) {
    if (!object) return;
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (push_to_side_slot(object, pending)) return;
        auto* n = new side_node{{object, pending}, side_.load()};
        while (!side_.compare_exchange_weak(n->next, n)) {
        }
        return;
    }
    take_side_entries();
    list_.push_back({object, pending});
}

std::vector<PendingList::entry> PendingList::take_all() {
    take_side_entries();
    std::vector<entry> work;
    work.swap(spare_);
    work.clear();
    work.swap(list_);
    room_ = std::max(room_, 2 * work.size());
    if (list_.capacity() < room_) list_.reserve(room_);
    return work;
}

void PendingList::keep_spare(std::vector<entry>&& spare) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare.capacity() > spare_.capacity()) spare_ = std::move(spare);
}

void PendingList::Drain() {
    std::vector<entry> work;
    uint64_t clears = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work = take_all();
        clears = clears_.load();
    }
    size_t i = 0;
    for (; i < work.size(); ++i) {
        const entry& e = work[i];
        if (e.pending) e.pending->SetPending(false);
        e.object->Refresh();
        // A refresh that cleared the list (the engine deleted) dropped the
        // rest of this drain too: their objects may be gone with it.
        if (clears_.load() != clears) {
            ++i;
            break;
        }
    }
    for (; i < work.size(); ++i)
        if (work[i].pending) work[i].pending->SetPending(false);
    keep_spare(std::move(work));
}

void PendingList::Clear() {
    std::vector<entry> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped = take_all();
        clears_.fetch_add(1);
    }
    for (const entry& e : dropped)
        if (e.pending) e.pending->SetPending(false);
    keep_spare(std::move(dropped));
}

bool PendingList::Empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    take_side_entries();
    return list_.empty();
}

size_t PendingList::Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    take_side_entries();
    return list_.size();
}

void PendingList::Reserve(size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    room_ = std::max(room_, count);
    if (list_.capacity() < room_) list_.reserve(room_);
}

size_t PendingList::Room() {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_.capacity();
}
