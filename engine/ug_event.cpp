#include "engine/ug_event.h"

#include "engine/ug_event_pool.h"

void ug_event::free_payload() {
    if (event_type == UET_IO_FUNC) delete static_cast<io_func_record*>(payload);
    payload = nullptr;
}

void ug_event::set_call(ug_base* ug, ug_func function) {
    call = run_function_record{ug, function};
    payload = &call;
}

void ug_event::dispose(ug_event* e) {
    e->free_payload();
    if (e->pool)
        e->pool->give_back(e);
    else
        delete e;
}
