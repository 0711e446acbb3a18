#include "engine/ug_event_pool.h"

ug_event_pool::ug_event_pool(size_t capacity, ug_event_pool* backup) : backup_(backup) {
    grow(capacity);
    adopt_handed_over();
}

ug_event_pool::~ug_event_pool() = default;

void ug_event_pool::grow(size_t count) {
    if (count == 0) return;
    auto block = std::make_unique<ug_event[]>(count);
    for (size_t i = 0; i < count; ++i) {
        block[i].pool = this;
        block[i].next = i + 1 < count ? &block[i + 1] : nullptr;
    }
    ug_event* first = &block[0];
    ug_event* last = &block[count - 1];
    blocks_.push_back(std::move(block));
    // Only this thread adds; the audio thread only takes the whole chain.
    last->next = handed_over_.load();
    while (!handed_over_.compare_exchange_weak(last->next, first)) {
    }
    handed_over_count_.fetch_add(count);
    capacity_.fetch_add(count, std::memory_order_relaxed);
    wants_growth_.store(false, std::memory_order_relaxed);
}

void ug_event_pool::grow_if_wanted() {
    if (wants_growth()) grow(capacity() > 0 ? capacity() : 16);
}

void ug_event_pool::keep_free(size_t count) {
    adopt_handed_over();
    if (free_count_ < count) grow(count - free_count_);
    adopt_handed_over();
}

void ug_event_pool::adopt_handed_over() {
    ug_event* chain = handed_over_.exchange(nullptr);
    if (!chain) return;
    size_t n = 0;
    ug_event* last = chain;
    for (;;) {
        ++n;
        if (!last->next) break;
        last = last->next;
    }
    handed_over_count_.fetch_sub(n);
    last->next = free_;
    free_ = chain;
    free_count_ += n;
}

void ug_event_pool::note_level() {
    if (free_count_ < capacity() / 4 && handed_over_count_.load(std::memory_order_relaxed) == 0)
        wants_growth_.store(true, std::memory_order_relaxed);
}

ug_event* ug_event_pool::take(uint32_t time, int32_t type, int32_t p1, int32_t p2, void* payload) {
    if (!free_) adopt_handed_over();
    ug_event* e = free_;
    if (!e) {
        wants_growth_.store(true, std::memory_order_relaxed);
        if (backup_) return backup_->take(time, type, p1, p2, payload);
        ++allocated_;
        return new ug_event(time, type, p1, p2, payload);
    }
    free_ = e->next;
    --free_count_;
    note_level();
    e->next = e->prev = nullptr;
    e->time_stamp = time;
    e->event_type = type;
    e->parm1 = p1;
    e->parm2 = p2;
    e->payload = payload;
    return e;
}

void ug_event_pool::give_back(ug_event* e) {
    e->prev = nullptr;
    e->payload = nullptr;
    e->next = free_;
    free_ = e;
    ++free_count_;
}
