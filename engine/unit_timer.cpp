#include "engine/unit_timer.h"

#include "engine/ug_base.h"

unit_timer::~unit_timer() {
    ug_event* e = owner_->first_event();
    while (e) {
        ug_event* next = e->next;
        if (e->pool == &pool_) owner_->unlink_event(e);
        e = next;
    }
}

void unit_timer::post(uint32_t time, int32_t call) { owner_->queue_event(pool_.take(time, kTimerEvent, call), true); }
