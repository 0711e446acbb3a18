#pragma once
// "Freq Analyser": gathers 1024 samples of "Signal in", windows them (Hann)
// and transforms them, then writes into the two buffers its document owns:
// 512 bin levels in dB on a linear frequency scale (each smoothed 3:1 with
// the last analysis) and 528 band levels in dB over 11 octaves from 10 Hz.
// It then waits until the document has been drawn (it is no longer
// pending) before gathering again; input is skipped, not queued, while the
// GUI is slow. A paint that comes later than the refresh may still meet an
// analysis, which stores each value whole (engine/display_buffer.h). The
// analyser never sleeps.
//
// "Freq Response Test" (UFreqResp) is a retired type kept so that old
// patches load: it declares its pins and never runs.
#include <array>
#include <cstdint>
#include <string>

#include "engine/ug_base.h"
#include "engine/unit_timer.h"

class ug_freq_anal : public ug_base {
public:
    static constexpr int kPoints = 1024;
    static constexpr int kBins = 512;
    static constexpr int kBands = 528;

    ug_freq_anal();
    ug_base* create() override { return new ug_freq_anal(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void handle_event(ug_event* e) override;

    // The document's buffers: `spectrum` at least kBins floats, `levels`
    // kBands floats (dB).
    void set_buffers(float* spectrum, float* levels) {
        spectrum_ = spectrum;
        levels_ = levels;
    }

    void gather(int offset, int count);
    void wait(int offset, int count);
    // One analysis of the gathered samples into the buffers.
    void analyse();

    int sample_count() const { return sample_count_; }
    const float* window() const { return window_.data(); }

private:
    bool document_pending() const;

    float* spectrum_ = nullptr;
    float* levels_ = nullptr;
    std::array<float, kPoints> samples_{};
    int16_t frequency_scale_ = 1;
    float* in_ = nullptr;
    int sample_count_ = 0;
    std::array<float, kPoints> work_{};
    std::array<float, kPoints> window_{};
    int band_count_ = kBands;
    unit_timer timer_{this};
};

class UFreqResp : public ug_base {
public:
    ug_base* create() override { return new UFreqResp(); }
    void declare_pins(InterfaceObjectArray& list) override;
    // Never joins the engine: the outputs stay silent.
    void open() override {}
    // The document's response buffer (nothing writes it).
    void set_buffer(int32_t* response) { response_ = response; }

private:
    std::string text_;
    int32_t value_ = 0;
    double test_points_ = 20.0;
    int32_t* response_ = nullptr;
};
