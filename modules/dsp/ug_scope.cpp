#include "modules/dsp/ug_scope.h"

#include <algorithm>

#include "document/cug.h"
#include "document/pin_types.h"
#include "engine/display_buffer.h"

ug_scope::ug_scope() { set_flag(UGF_DISPLAY | UGF_VOICE_STOP); }

void ug_scope::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal A", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &a_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal B", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &b_));
}

bool ug_scope::document_pending() const { return document_ && document_->IsPending(); }

void ug_scope::open() {
    ug_base::open();
    sample_index_ = 0;
    set_block_routine(&ug_scope::capture);
}

void ug_scope::capture(int offset, int count) {
    const int n = std::min(count, kTraceLength - sample_index_);
    if (trace_buffer_) {
        // The document may be painting the last capture.
        for (int i = 0; i < n; ++i) {
            display_store(trace_buffer_[sample_index_ + i], a_[offset + i]);
            display_store(trace_buffer_[kTraceBOffset + sample_index_ + i], b_[offset + i]);
        }
    }
    sample_index_ += n;
    if (sample_index_ >= kTraceLength) {
        request_gui_update();
        capture_done(offset + n, count - n);
    }
}

void ug_scope::skip_capture(int offset, int count) {
    const int n = std::min(count, kTraceLength - sample_index_);
    sample_index_ += n;
    if (sample_index_ >= kTraceLength) capture_done(offset + n, count - n);
}

void ug_scope::capture_done(int offset, int count) {
    hold_count_ = static_cast<int32_t>(sample_rate()) / 3;
    set_block_routine(&ug_scope::hold_off);
    if (count > 0) hold_off(offset, count);
}

void ug_scope::hold_off(int offset, int count) {
    const float* a = a_ + offset;
    for (int i = 0; i < count; ++i) {
        if (!(a[i] > 0.0f)) {  // 0 or below (NaN too)
            sample_index_ = 0;
            set_block_routine(&ug_scope::wait_trigger);
            wait_trigger(offset + i, count - i);
            return;
        }
    }
    hold_count_ -= count;
    if (hold_count_ < 0) set_block_routine(&ug_scope::wait_trigger);
}

void ug_scope::start_capture(int offset, int count) {
    if (document_pending()) {
        set_block_routine(&ug_scope::skip_capture);
        if (count > 0) skip_capture(offset, count);
    } else {
        set_block_routine(&ug_scope::capture);
        if (count > 0) capture(offset, count);
    }
}

void ug_scope::wait_trigger(int offset, int count) {
    const float* a = a_ + offset;
    for (int i = 0; i < count; ++i) {
        if (a[i] > 0.0f) {
            sample_index_ = 0;
            if (state_error_) state_error_->store(i > 0 && get_plug(0)->get_state() == ST_STOP ? 1 : 0);
            start_capture(offset + i, count - i);
            return;
        }
    }
    hold_count_ -= count;
    if (hold_count_ < 0) {
        // Free run: the next block starts a capture.
        sample_index_ = 0;
        set_block_routine(document_pending() ? static_cast<block_routine>(&ug_scope::skip_capture)
                                             : static_cast<block_routine>(&ug_scope::capture));
    }
}
