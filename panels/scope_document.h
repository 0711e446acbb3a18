#pragma once
// The document of "Scope": it owns the trace buffer its engine unit
// captures into (Signal A at entries 0..101, Signal B at 104..205, signal
// units; the display uses the first 100 of each), the input-state error
// flag the unit sets, and whether each input is wired to a module that
// runs (taken at every engine build).
//
// Panel seam: Paint draws the two traces (A green, B yellow, unwired ones
// not at all), the grid and "IN STATE ERR!" in the owner-drawn window; the
// panel layer supplies the drawing. The unit does not capture while the
// document is pending, so a paint never sees a half-written trace.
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

    const float* trace_a() const { return buffer_.data(); }
    const float* trace_b() const { return buffer_.data() + ug_scope::kTraceBOffset; }
    bool state_error() const { return state_error_.load() != 0; }
    bool a_wired() const { return a_wired_; }
    bool b_wired() const { return b_wired_; }

private:
    std::array<float, ug_scope::kBufferSize> buffer_{};
    std::atomic<uint8_t> state_error_{0};
    bool a_wired_ = false;
    bool b_wired_ = false;
};
