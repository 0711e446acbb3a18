#include "plugin/pending_list.h"

#include "document/cug.h"
#include "document/refreshable.h"

PendingList::~PendingList() { Clear(); }

void PendingList::take_side_stack() {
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
        auto* n = new side_node{{object, pending}, side_.load()};
        while (!side_.compare_exchange_weak(n->next, n)) {
        }
        return;
    }
    take_side_stack();
    list_.push_back({object, pending});
}

void PendingList::Drain() {
    std::deque<entry> work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        take_side_stack();
        work.swap(list_);
    }
    for (const entry& e : work) {
        if (e.pending) e.pending->SetPending(false);
        e.object->Refresh();
    }
}

void PendingList::Clear() {
    std::deque<entry> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        take_side_stack();
        dropped.swap(list_);
    }
    for (const entry& e : dropped)
        if (e.pending) e.pending->SetPending(false);
}

bool PendingList::Empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    take_side_stack();
    return list_.empty();
}

size_t PendingList::Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    take_side_stack();
    return list_.size();
}
