#pragma once
// The document of "Drum Sequencer": 32 patterns of up to 32 steps, each
// step a word of bits, one a drum row (bit 0 is the accent, which raises
// the velocity of the whole step). The panel shows the steps of one row
// ("DB" buttons) and the 17 row buttons ("BB").
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "panels/patt_seq.h"

constexpr int32_t drum_row_count = 17;

struct drum_row {
    int16_t note;
    const char* name;
    const char* short_name;
};
// The row table: row 0 the accent, rows 1..16 their MIDI notes.
const drum_row& drum_row_info(int32_t row);
// The short name on a row's button ("BD" for row 1); empty outside the table.
std::string drum_row_name(int32_t row);

class CDrumSeq : public CPattSeq {
    KV_DECLARE_SERIAL(CDrumSeq)
public:
    static constexpr int32_t kStepButtons = 16;

    explicit CDrumSeq(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new CDrumSeq(type); }

    void Serialize(CArchive& ar) override;

    void RefreshStepCount(bool notify) override;
    void CopyPattern(int32_t source, int32_t first, int32_t last) override;
    // Every hit is a one-tick pulse at its step's first tick, velocity 110
    // with the accent bit, else 90.
    void BuildPatternEvents(int32_t pattern, MidiBar& bar) override;
    void SelectRow(int32_t row) override;
    void ClearPattern(bool notify) override;
    void NotifyParameters() override;

    bool IsStepBitSet(int32_t step) override;
    void SetStepBit(int32_t step, bool on) override;
    int32_t current_row() const override { return current_row_; }
    std::string row_name(int32_t row) const override { return drum_row_name(row); }

    uint32_t word(int32_t pattern, int32_t step) const;
    void set_word(int32_t pattern, int32_t step, uint32_t w);

private:
    void fill_default(int32_t pattern);

    std::array<std::array<uint32_t, kMaxSteps>, kPatternCount> words_{};
    int32_t current_row_ = 1;
    std::array<int16_t, drum_row_count> row_notes_{};
    std::vector<parameter_sequencer*> buttons_;  // "DB" then "BB"
};
