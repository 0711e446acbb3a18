/*
 * Two block routines alternate: gather copies input into samples_ and, once 1024 are held, runs
 * analyse and hands over to wait, which returns to gather when the document is no longer pending.
 * analyse works in the single scratch array work_, which holds in turn the windowed samples, the
 * spectrum, the magnitudes and the decibels, so its steps depend on their order. The timer event
 * posted by open runs analyse as well.
 */
#include "modules/dsp/ug_freq_anal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/cug.h"
#include "document/pin_types.h"
#include "engine/display_buffer.h"
#include "modules/dsp/real_fft.h"

namespace {
constexpr float kFloor = 1e-11f;
constexpr double kBandScale = 0.1025390625;
constexpr double kBinScale = 0.00839843787252903;
}  // namespace

ug_freq_anal::ug_freq_anal() {
    set_flag(UGF_DISPLAY | UGF_VOICE_STOP);
    // Dividing by kPoints puts the value 1 exactly on i = 512; the last point is about 9.4e-6, not
    // 0.
    for (int i = 0; i < kPoints; ++i) {
        const double s = std::sin(i * std::numbers::pi / kPoints);
        window_[static_cast<size_t>(i)] = static_cast<float>(s * s);
    }
}

void ug_freq_anal::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &in_));
    pin_list_add(list, InterfaceObject(&frequency_scale_, "Frequency Scale", DR_PARAMETER, DT_ENUM, "1", "Linear, Log",
                                       0, "Changes Frequency scaling"));
}

bool ug_freq_anal::document_pending() const { return document_ && document_->IsPending(); }

void ug_freq_anal::open() {
    ug_base::open();
    sample_count_ = 0;
    set_block_routine(&ug_freq_anal::gather);
    timer_.post(own_clock_ + kPoints, 0);
}

void ug_freq_anal::handle_event(ug_event* e) {
    if (unit_timer::is_timer_event(*e))
        analyse();
    else
        ug_base::handle_event(e);
}

void ug_freq_anal::gather(int offset, int count) {
    // Samples past the 1024th are dropped: with 1000 held and a block of 64, n is 24 and the other
    // 40 are not kept.
    const int n = std::min(count, kPoints - sample_count_);
    std::copy_n(in_ + offset, n, samples_.begin() + sample_count_);
    sample_count_ += n;
    if (sample_count_ < kPoints) return;
    analyse();
    set_block_routine(&ug_freq_anal::wait);
}

void ug_freq_anal::wait(int offset, int count) {
    if (document_pending()) return;
    set_block_routine(&ug_freq_anal::gather);
    gather(offset, count);
}

void ug_freq_anal::analyse() {
    sample_count_ = 0;
    float* w = work_.data();
    for (int i = 0; i < kPoints; ++i) w[i] = window_[static_cast<size_t>(i)] * samples_[static_cast<size_t>(i)];
    real_fft(w, kPoints);
    // Magnitudes over the front of the work: m[0] = |X(0)| / 2, m[k] for
    // 1..511, m[512] = |X(512)|; 513.. keep what the transform left.
    const float x0 = w[0], x512 = w[1];
    // Done in place, so k must rise: the pair at 2k lies ahead of the entry being written. k = 1
    // overwrites w[1], which is why x512 was taken out first.
    for (int k = 1; k < kBins; ++k) w[k] = std::sqrt(w[2 * k] * w[2 * k] + w[2 * k + 1] * w[2 * k + 1]);
    w[0] = std::fabs(x0) * 0.5f;
    // Stored after the loop, because k = 256 still reads w[512] as half of its pair.
    w[kBins] = std::fabs(x512);
    const float* m = w;
    if (levels_) {
        const double fs = sample_rate();
        const double step = 11.0 / kBands;
        const double h = step / 2.0;
        for (int i = 0; i < band_count_; ++i) {
            const double p = i * step;
            // Band edges as bin positions, 1/48 octave apart. At 44100 Hz band 0 runs from about
            // 0.7305 to 0.7339, so A == B and the magnitude interpolated at the middle is
            // multiplied by the width.
            const double a = 10.0 * std::exp2(p - h) / fs * kPoints + 0.5;
            double b = 10.0 * std::exp2(p + h) / fs * kPoints + 0.5;
            if (b > kBins) b = kBins;
            double power = 0.0;
            // A band that starts above half the rate keeps power 0 and shows the floor, about
            // -119.9 dB.
            if (a <= kBins) {
                const int A = static_cast<int>(a), B = static_cast<int>(b);
                auto lerp = [m](int x, double t) { return m[x] * (1.0 - t) + m[x + 1] * t; };
                if (A == B) {
                    const double c = (a + b) / 2.0;
                    power = lerp(A, c - std::floor(c)) * (b - a);
                } else {
                    // A band that crosses bins adds a partial cell at each edge to the whole
                    // trapezoids between them.
                    const double t = a - std::floor(a);
                    power = lerp(A, t) * (1.0 - t);
                    for (int j = A + 1; j <= B - 1; ++j) power += (m[j] + m[j + 1]) / 2.0;
                    const double u = b - std::floor(b);
                    power += u * lerp(B, u);
                }
            }
            display_store(levels_[i],
                          static_cast<float>(10.0 * std::log10(std::max(power, static_cast<double>(kFloor)) * kBandScale)));
        }
    }
    // Must follow the band loop, which needs linear magnitudes. The floor keeps log10 away from 0.
    for (float& v : work_) v = static_cast<float>(10.0 * std::log10(std::max(v, kFloor) * kBinScale));
    // The buffer is also the smoother's memory: -40 held and -20 new gives -35.
    if (spectrum_)
        for (int j = 0; j < kBins; ++j) display_store(spectrum_[j], (3.0f * spectrum_[j] + w[j]) * 0.25f);
    request_gui_update();
}

void UFreqResp::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Osc Freq", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Flt Freq", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(&test_points_, "Number of test points", DR_PARAMETER, DT_DOUBLE, "20", "", 0, ""));
}
