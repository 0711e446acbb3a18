#pragma once
// The document of "Scope": it owns the trace buffer its engine unit
// captures into (Signal A at entries 0..101, Signal B at 104..205, signal
// units; the display uses the first 100 of each), the input-state error
// flag the unit sets, and whether each input is wired to a module that
// runs (taken at every engine build).
//
// On the panel it draws the two traces (A green, B yellow, unwired ones not
// at all) over the volt axis, and "IN STATE ERR!" when the unit saw its
// trigger input change inside a block marked constant. The unit does not
// capture while the document is pending; a later paint may meet a new
// capture (each value is read whole).
#include <array>
#include <atomic>
#include <cstdint>

#include "modules/dsp/ug_scope.h"
#include "panels/self_drawing.h"

class Ctl_Scope : public Ctl_SelfDrawing {
    KV_DECLARE_SERIAL(Ctl_Scope)
public:
    explicit Ctl_Scope(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_Scope(type); }

    // The unit captures into this document's buffer.
    ug_base* CreateEngineObject() override;
    // The module box with a thick border.
    CVisualOb* CreateView(int32_t view_kind) override;
    void Paint(CWnd* window, CDC& dc) override;
    KvSize GetSize() override { return {10, 10}; }

    const float* trace_a() const { return buffer_.data(); }
    const float* trace_b() const { return buffer_.data() + ug_scope::kTraceBOffset; }
    bool state_error() const { return state_error_.load() != 0; }
    bool a_wired() const { return a_wired_; }
    bool b_wired() const { return b_wired_; }
    // What the unit writes: the buffer, the wiring seen at the engine build.
    float* capture_buffer() { return buffer_.data(); }
    void set_wired(bool a, bool b) {
        a_wired_ = a;
        b_wired_ = b;
    }
    void set_state_error(bool on) { state_error_.store(on ? 1 : 0); }

private:
    std::array<float, ug_scope::kBufferSize> buffer_{};
    std::atomic<uint8_t> state_error_{0};
    bool a_wired_ = false;
    bool b_wired_ = false;
};
