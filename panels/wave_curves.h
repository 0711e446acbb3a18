#pragma once
// The transfer curves of the wave shaper documents, rendered on the GUI
// thread and handed to the audio thread as immutable curves, one per
// program (programs with the same text share one). The audio thread copies
// a program's curve into the engine's shared table; a curve is freed only
// when it is no program's any more and no audio thread is copying it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// 513 points, entry k the output for the input (k / 512 - 0.5) x 10 volts
// (signal units), and a guard entry equal to the last.
constexpr int kWaveCurveSize = 514;

struct wave_curve {
    std::string text;  // what it was rendered from
    uint64_t serial = 0;
    std::array<float, kWaveCurveSize> entries{};
};

class wave_curve_set {
public:
    using renderer = std::function<void(const std::string& text, float* entries)>;

    explicit wave_curve_set(int programs);
    wave_curve_set(const wave_curve_set&) = delete;
    wave_curve_set& operator=(const wave_curve_set&) = delete;

    // GUI thread: gives `program` the curve of `text` (rendered with
    // `render` unless a program already has that text).
    void publish(int program, const std::string& text, const renderer& render);
    // Audio thread: copies the program's curve into `table`
    // (kWaveCurveSize floats) unless it is the one copied there last
    // (`*last_serial`); false when nothing was copied.
    bool copy(int program, float* table, uint64_t* last_serial) const;
    // GUI thread.
    const wave_curve* curve(int program) const;
    size_t curve_count() const { return curves_.size(); }
    int programs() const { return programs_; }

private:
    void free_unused();
    bool in_range(int program) const { return program >= 0 && program < programs_; }

    std::vector<std::unique_ptr<wave_curve>> curves_;
    int programs_;
    std::unique_ptr<std::atomic<const wave_curve*>[]> slots_;
    mutable std::atomic<int32_t> readers_{0};
    uint64_t next_serial_ = 1;
};
