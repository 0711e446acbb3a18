/*
 * Times the silence on its inputs and asks for its voice to be suspended. A state change updates
 * the recorded input states and runs recheck, which restarts the countdown and notes whether an
 * input is running. process_with_events counts down only while none is.
 */
#include "engine/ug_voice_monitor.h"

#include "engine/container_services.h"
#include "engine/stream_state.h"
#include "engine/uplug.h"
#include "engine/voice.h"

ug_voice_monitor::ug_voice_monitor() = default;

ug_base* ug_voice_monitor::clone() {
    auto* c = static_cast<ug_voice_monitor*>(ug_base::clone());
    auto* list = dynamic_cast<VoiceList*>(get_container());
    // The voice must already be in the container's list when the monitor is cloned; with a null
    // voice no suspend is requested.
    c->voice_ = list && list->voice_count() > 0 ? list->voice(list->voice_count() - 1) : nullptr;
    return c;
}

void ug_voice_monitor::open() {
    ug_adder::open();
    set_block_routine(&ug_base::no_op_routine);
    activity_ = 2;
    schedule_callback(own_clock_ + 4, &ug_voice_monitor::recheck);
}

void ug_voice_monitor::handle_event(ug_event* e) {
    if (e->event_type != UET_STAT_CHANGE) {
        ug_base::handle_event(e);
        return;
    }
    auto* c = static_cast<connector*>(e->payload);
    // Inputs are matched by the source's storage, so every input fed by that source gets the new
    // state.
    for (int i = inputs_.count() - 1; i >= 0; --i)
        if (inputs_.source_at(i) == c->from->storage) inputs_.states[static_cast<size_t>(i)] = c->from->state;
    recheck();
}

void ug_voice_monitor::recheck() {
    silence_countdown_ = sub_block_size();
    activity_ = 0;
    for (int32_t s : inputs_.states)
        if (s == ST_RUN) activity_ = 2;
}

void ug_voice_monitor::process_with_events(int n) {
    ug_base::process_with_events(n);
    if (activity_ != 0 || !voice_) return;
    silence_countdown_ -= n;
    // The count must fall below zero: from 64 with passes of 32 it goes 32, 0, -32, so the third
    // silent pass is the first that can ask.
    if (silence_countdown_ < 0 && voice_->note_off_time < own_clock_ - 30u) voice_->request_suspend(own_clock_);
}
