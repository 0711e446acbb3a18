/*
 * Keeps an object's events in a list sorted by time stamp and linked both ways from head_ to
 * tail_. Events enter through queue_event, which may first put a sleeping object back on the
 * master's active list. The clock helpers compare stamps with the master's clock or grid start and
 * rely on that sorting.
 */
#include "engine/event_processor.h"

#include "engine/kv_audio_master.h"

EventProcessor::EventProcessor(KvAudioMaster* master) : master_(master) {
    if (master) own_clock_ = master->master_clock();
}

EventProcessor::~EventProcessor() { clear_queue(); }

void EventProcessor::wake() {
    if (!sleeping_) return;
    // insert_if_sleeping tests the sleeping flag, so the flag is cleared after this call; cleared
    // before it, the object would not be listed.
    if (master_) master_->insert_if_sleeping(this);
    sleeping_ = 0;
}

ug_event* EventProcessor::make_event(uint32_t time, int32_t type, int32_t p1, int32_t p2, void* payload) {
    if (master_) return master_->event_pool().take(time, type, p1, p2, payload);
    return new ug_event(time, type, p1, p2, payload);
}

void EventProcessor::queue_event(ug_event* e, bool wake_it) {
    if (wake_it && sleeping_ && !(flags_ & UGF_SUSPENDED)) wake();
    ug_event* at = head_;
    while (at && at->time_stamp <= e->time_stamp) at = at->next;
    if (at) {  // in front of the first later event
        e->next = at;
        e->prev = at->prev;
        if (at->prev)
            at->prev->next = e;
        else
            head_ = e;
        at->prev = e;
    } else {
        e->prev = tail_;
        e->next = nullptr;
        if (tail_)
            tail_->next = e;
        else
            head_ = e;
        tail_ = e;
    }
}

void EventProcessor::unlink_event(ug_event* e) {
    if (e->prev)
        e->prev->next = e->next;
    else
        head_ = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        tail_ = e->prev;
    e->prev = e->next = nullptr;
}

void EventProcessor::clear_queue() {
    ug_event* e = head_;
    while (e) {
        ug_event* n = e->next;
        ug_event::dispose(e);
        e = n;
    }
    head_ = tail_ = nullptr;
}

void EventProcessor::align_to_master_clock() {
    const uint32_t now = master_ ? master_->master_clock() : own_clock_;
    // The order survives because only leading events change, all to one value: stamps 40, 90, 130
    // at clock 100 become 100, 100, 130.
    for (ug_event* e = head_; e && e->time_stamp < now; e = e->next) e->time_stamp = now;
    own_clock_ = now;
}

void EventProcessor::drop_stale_state_changes(const connector* c) {
    const uint32_t g = master_ ? master_->grid_start() : 0;
    bool kept = false;
    // From the tail, the first stale match is the latest one: with the grid start at 128, stamps
    // 40, 90, 130 leave 90 and 130.
    ug_event* e = tail_;
    while (e) {
        ug_event* p = e->prev;
        if (e->event_type == UET_STAT_CHANGE && e->payload == c && e->time_stamp < g) {
            if (kept) {
                unlink_event(e);
                ug_event::dispose(e);
            } else {
                kept = true;
            }
        }
        e = p;
    }
}

int EventProcessor::block_offset() const {
    const uint32_t g = master_ ? master_->grid_start() : 0;
    // The signed cast makes a clock behind the grid start negative: 100 against 128 gives -28.
    return static_cast<int>(static_cast<int32_t>(own_clock_ - g));
}
