#pragma once
// The documents of "Freq Analyser" and of the retired "Freq Response
// Test". The analyser owns the two buffers its engine unit writes (512 bin
// levels and 528 band levels, dB, -100 before the first analysis) and
// shows one of them by its "Frequency Scale"; the response display owns
// ten flat curves nothing computes.
//
// The analyser draws a dB grid (+5 dB at the top, -70 dB at the bottom),
// the frequency grid walked from the highest line down, labelled where a
// label fits, and the trace; the response display its axes and curves.
#include <array>
#include <cstdint>
#include <string>

#include "modules/dsp/ug_freq_anal.h"
#include "panels/self_drawing.h"

class Ctl_FreqAn : public Ctl_SelfDrawing {
    KV_DECLARE_SERIAL(Ctl_FreqAn)
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 50;

    explicit Ctl_FreqAn(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_FreqAn(type); }

    // The unit writes into this document's buffers.
    ug_base* CreateEngineObject() override;
    // The module box with a thick border.
    CVisualOb* CreateView(int32_t view_kind) override;
    void Paint(CWnd* window, CDC& dc) override;
    KvSize GetSize() override { return {kWidth, kHeight}; }

    // Below 1000 Hz "%.0f"; from 1000 Hz "%.1f" of kHz without a trailing
    // ".0", then "k" ("900", "1k", "1.5k", "20k").
    static std::string FormatFrequency(double hz);

    const std::array<float, 1024>& levels() const { return levels_; }
    const std::array<float, ug_freq_anal::kBands>& bands() const { return bands_; }
    // The buffers as the unit writes them.
    float* level_buffer() { return levels_.data(); }
    float* band_buffer() { return bands_.data(); }
    // "Frequency Scale" is not "0" (Linear).
    bool log_scale();

private:
    void draw_frequency_grid(CDC& dc, int32_t w, int32_t h);
    std::array<float, 1024> levels_;
    std::array<float, ug_freq_anal::kBands> bands_;
};

class Ctl_FreqResp : public Ctl_SelfDrawing {
    KV_DECLARE_SERIAL(Ctl_FreqResp)
public:
    static constexpr int kPoints = 100;
    static constexpr int kColumns = 12;

    explicit Ctl_FreqResp(Module_Info* type = nullptr) : Ctl_SelfDrawing(type) { SetDatatype(0); }
    static CDocOb* Create(Module_Info* type) { return new Ctl_FreqResp(type); }
    ug_base* CreateEngineObject() override;
    void Paint(CWnd* window, CDC& dc) override;

    // Point j of curve i, in pixels above the bottom edge.
    int32_t value(int point, int curve) const { return response_[static_cast<size_t>(point * kColumns + curve)]; }

private:
    std::array<int32_t, kPoints * kColumns> response_{};
};
