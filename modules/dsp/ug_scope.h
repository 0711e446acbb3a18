#pragma once
// "Scope": captures 102 samples of "Signal A" and "Signal B" into the
// trace buffer its document owns (A at entries 0..101, B at 104..205),
// starting at the first sample of A above 0 after one at or below 0, and
// asks the GUI thread to draw them. After a capture it holds off: it waits
// for A to go to 0 or below, then for the next rising sample; when a third
// of a second passes without one it captures anyway (free run). While the
// document has not yet drawn the last capture (it is still pending), a
// capture only counts its samples; a paint that comes later than the
// refresh may still meet a capture, which stores each value whole
// (engine/display_buffer.h). The scope never sleeps.
#include <atomic>
#include <cstdint>

#include "engine/ug_base.h"

class ug_scope : public ug_base {
public:
    static constexpr int kTraceLength = 102;
    static constexpr int kTraceBOffset = 104;
    static constexpr int kBufferSize = kTraceBOffset + kTraceLength;

    ug_scope();
    ug_base* create() override { return new ug_scope(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;

    // The document's trace storage (kBufferSize floats) and its
    // input-state error flag: set at a trigger that falls inside a call
    // while "Signal A" is marked constant.
    void set_display(float* traces, std::atomic<uint8_t>* state_error) {
        trace_buffer_ = traces;
        state_error_ = state_error;
    }

    void capture(int offset, int count);
    void skip_capture(int offset, int count);
    void hold_off(int offset, int count);
    void wait_trigger(int offset, int count);

    int sample_index() const { return sample_index_; }
    int32_t hold_count() const { return hold_count_; }

private:
    bool document_pending() const;
    // 102 samples gathered: the hand-over to the hold-off.
    void capture_done(int offset, int count);
    void start_capture(int offset, int count);

    float* trace_buffer_ = nullptr;
    std::atomic<uint8_t>* state_error_ = nullptr;
    float* a_ = nullptr;
    float* b_ = nullptr;
    int sample_index_ = 0;
    int32_t hold_count_ = 0;
};
