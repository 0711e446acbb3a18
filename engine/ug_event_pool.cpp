#include "engine/ug_event_pool.h"

ug_event_pool::ug_event_pool(size_t capacity) : events_(new ug_event[capacity]), capacity_(capacity) {
    for (size_t i = capacity; i-- > 0;) {
        events_[i].pool = this;
        give_back(&events_[i]);
    }
}

ug_event* ug_event_pool::take(uint32_t time, int32_t type, int32_t p1, int32_t p2, void* payload) {
    ug_event* e = free_;
    if (!e) return new ug_event(time, type, p1, p2, payload);
    free_ = e->next;
    --free_count_;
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
