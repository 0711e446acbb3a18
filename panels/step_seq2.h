#pragma once
// The document of "Step Sequencer": 32 patterns of up to 32 steps, each a
// note (or a rest), a velocity, a modulation value (controller 1) and a
// slide switch that holds the note into the next step. The step fields of
// the panel show and edit the selected step of the current pattern.
#include <array>
#include <cstdint>

#include "panels/patt_seq.h"

struct step_record {
    int32_t note = 48;  // -1 a rest
    int32_t velocity = 100;
    int32_t third = 1;  // stored, never used
    int32_t modulation = 0;
    bool slide = false;
};

class CStepSeq2 : public CPattSeq {
    KV_DECLARE_SERIAL(CStepSeq2)
public:
    explicit CStepSeq2(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new CStepSeq2(type); }

    void Serialize(CArchive& ar) override;

    void RefreshStepCount(bool notify) override;
    void CopyPattern(int32_t source, int32_t first, int32_t last) override;
    // Ticks: a step lasts 6; an unslid note sounds 5; a slid one until the
    // next step starts (or one tick into the next bar); a tie to the same
    // note sends no new note on. Values are limited to MIDI data bytes.
    void BuildPatternEvents(int32_t pattern, MidiBar& bar) override;
    void SetStepCount(int32_t n) override;
    void ClearPattern(bool notify) override;
    void NotifyParameters() override;

    void SetStepNum(int32_t n);
    void NotifyStepFields();

    std::string FieldText(int32_t field) override;
    float FieldNormalised(int32_t field) override;
    void SetFieldText(int32_t field, double v, const std::string& text) override;
    void SetFieldNormalised(int32_t field, float x) override;

    int32_t selected_step() const { return selected_step_; }
    const step_record& step(int32_t pattern, int32_t s) const;
    // Direct edit of one record (for tests and the panel), limited to range.
    void set_step(int32_t pattern, int32_t s, const step_record& r);

private:
    step_record& selected();
    static step_record limited(step_record r);

    std::array<std::array<step_record, kMaxSteps>, kPatternCount> steps_{};
    int32_t selected_step_ = 0;
};

// The step sequencer of old files: read, otherwise a plain module.
class CStepSeq : public CUG {
    KV_DECLARE_SERIAL(CStepSeq)
public:
    static constexpr int32_t kPatternCount = 32;
    static constexpr int32_t kMaxSteps = 32;

    explicit CStepSeq(Module_Info* type = nullptr);
    void Serialize(CArchive& ar) override;

    float bpm() const { return bpm_; }
    bool song_mode() const { return song_mode_; }
    int32_t step_count(int32_t p) const { return p >= 0 && p < kPatternCount ? step_count_[static_cast<size_t>(p)] : 0; }
    int32_t song_entry(int32_t bar) const { return bar >= 0 && bar < 100 ? song_[static_cast<size_t>(bar)] : -1; }
    const step_record& step(int32_t p, int32_t s) const { return steps_[static_cast<size_t>(p & 31)][static_cast<size_t>(s & 31)]; }
    KvRect rect() const { return rect_; }

private:
    bool song_mode_ = false;
    float bpm_ = 120.0f;
    std::array<std::array<step_record, kMaxSteps>, kPatternCount> steps_{};
    std::array<int32_t, kPatternCount> step_count_{};
    std::array<int32_t, 100> song_{};
    KvRect rect_{10, 10, 100, 100};
};

// Reads one stored step record (note, velocity, modulation, third field,
// then by version the slide and a skipped word), limited to range.
step_record read_step_record(CArchive& ar, int32_t version, bool with_slide);
