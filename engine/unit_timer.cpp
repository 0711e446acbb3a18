/*
 * Carries timed calls on events from the timer's own pool, queued with the owner and recognised
 * there by their event type.
 */
#include "engine/unit_timer.h"

#include "engine/kv_audio_master.h"
#include "engine/ug_base.h"

unit_timer::~unit_timer() {
    ug_event* e = owner_->first_event();
    while (e) {
        ug_event* next = e->next;
        // Events of pool_ must leave the queue before the pool is destroyed with the timer.
        if (e->pool == &pool_) owner_->unlink_event(e);
        e = next;
    }
}

void unit_timer::post(uint32_t time, int32_t call) {
    // More calls pending than the timer has events: the engine's pool lends one.
    ug_event* e =
        pool_.free_count() > 0 ? pool_.take(time, kTimerEvent, call) : owner_->make_event(time, kTimerEvent, call);
    owner_->queue_event(e, true);
}

void unit_timer::cancel() {
    ug_event* e = owner_->first_event();
    while (e) {
        ug_event* next = e->next;
        // Matching by type rather than by pool also catches calls carried by events the engine
        // lent.
        if (is_timer_event(*e)) {
            owner_->unlink_event(e);
            ug_event::dispose(e);
        }
        e = next;
    }
}
