/*
 * Stores drum patterns as one word per step, in which bit r stands for row r, and turns them into
 * MIDI notes. Row 0 is the accent, which raises the velocity of a step and plays no note itself.
 * SelectRow picks the row whose bit IsStepBitSet and SetStepBit work on. Edits to the words are
 * followed by UpdateEngine for the current pattern, even when another pattern was changed.
 */
#include "panels/drum_seq.h"

#include <algorithm>

#include "document/archive/archive.h"
#include "modules/midi/midi_bar.h"

KV_IMPLEMENT_SERIAL(CDrumSeq, CPattSeq, 1, false)

namespace {
// A row's position here is its bit number in the step words, so reordering the table would change
// what stored patterns play.
const drum_row kRows[drum_row_count] = {
    {0, "Accent", "AC"},     {35, "Kick", "BD"},     {38, "Elec Snare", "SD"}, {45, "Low tom", "LT"},
    {47, "Mid tom", "MT"},   {50, "Hi tom", "HT"},   {37, "Rim shot", "RS"},   {39, "Clap", "CP"},
    {56, "Cow Bell", "CB"},  {49, "Crash", "CR"},    {51, "Ride", "RD"},       {42, "Closed HH", "CH"},
    {46, "Open HH", "OH"},   {62, "High Conga", "HC"}, {64, "Low Conga", "LC"}, {54, "Tamb", "TB"},
    {75, "Claves", "CL"},
};
}  // namespace

const drum_row& drum_row_info(int32_t row) { return kRows[std::clamp(row, 0, drum_row_count - 1)]; }

// A row out of range gives an empty name, whereas drum_row_info clamps it to the nearest row.
std::string drum_row_name(int32_t row) {
    return row >= 0 && row < drum_row_count ? kRows[row].short_name : std::string();
}

CDrumSeq::CDrumSeq(Module_Info* type) : CPattSeq(type, true) {
    for (int32_t r = 0; r < drum_row_count; ++r) row_notes_[static_cast<size_t>(r)] = kRows[r].note;
    for (int32_t p = kPatternCount - 1; p >= 0; --p) {
        // SetStepCount takes no pattern number, so each pattern is made current before its count
        // is set.
        SetPattern(p);
        CPattSeq::SetStepCount(16);
        fill_default(p);
    }
    SetPattern(1);
    for (int32_t s = 0; s < kStepButtons; ++s) {
        auto b = std::make_unique<parameter_sequencer>(parameter_sequencer::kStepButton, this, s);
        // The raw pointer is taken before the move empties b. The parameter list owns the button;
        // buttons_ only refers to it for notifying.
        buttons_.push_back(b.get());
        add_parameter(std::move(b));
    }
    for (int32_t r = 0; r < drum_row_count; ++r) {
        auto b = std::make_unique<parameter_sequencer>(parameter_sequencer::kRowButton, this, r);
        buttons_.push_back(b.get());
        add_parameter(std::move(b));
    }
}

void CDrumSeq::fill_default(int32_t pattern) {
    auto& w = words_[static_cast<size_t>(pattern)];
    w.fill(0);
    // Bit 1 is Kick and bit 2 Elec Snare, so 0x2 is Kick alone and 0x6 both. 0x1000 is bit 12,
    // Open HH, halfway between the kicks.
    w[0] = w[8] = 0x2;
    w[4] = w[12] = 0x6;
    w[2] = w[6] = w[10] = w[14] = 0x1000;
}

uint32_t CDrumSeq::word(int32_t pattern, int32_t step) const {
    if (pattern < 0 || pattern >= kPatternCount || step < 0 || step >= kMaxSteps) return 0;
    return words_[static_cast<size_t>(pattern)][static_cast<size_t>(step)];
}

void CDrumSeq::set_word(int32_t pattern, int32_t step, uint32_t w) {
    if (pattern < 0 || pattern >= kPatternCount || step < 0 || step >= kMaxSteps) return;
    words_[static_cast<size_t>(pattern)][static_cast<size_t>(step)] = w;
    UpdateEngine(current_pattern());
}

void CDrumSeq::Serialize(CArchive& ar) {
    CPattSeq::Serialize(ar);
    for (int32_t p = 0; p < kPatternCount; ++p) {
        const int32_t n = ar.ReadInt();
        const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
        // The whole run is asked for before the loop, in 64 bits so that the count times 4 cannot
        // wrap. A negative count is read as no steps.
        ar.RequireBytes(uint64_t{count} * 4);
        set_step_count_raw(p, n);
        for (uint32_t s = 0; s < count; ++s) {
            // Words beyond kMaxSteps must still be read, or the next pattern's count would be
            // taken from the wrong place.
            const uint32_t w = ar.ReadDWord();
            if (s < static_cast<uint32_t>(kMaxSteps)) words_[static_cast<size_t>(p)][s] = w;  // extra steps skipped
        }
    }
}

void CDrumSeq::RefreshStepCount(bool notify) {
    CPattSeq::RefreshStepCount(notify);
    // The row stays the same; this call is for its side effects, which mark the document modified,
    // notify the parameters and update the engine.
    SelectRow(current_row_);
}

void CDrumSeq::CopyPattern(int32_t source, int32_t first, int32_t last) {
    CPattSeq::CopyPattern(source, first, last);
    if (source < 0 || source >= kPatternCount) return;
    // The target range is cut to existing patterns, so -3 to 2 writes 0 to 2, and a first above
    // last copies no words. A bad source has already returned.
    first = std::max(first, 0);
    last = std::min(last, kPatternCount - 1);
    for (int32_t p = first; p <= last; ++p) words_[static_cast<size_t>(p)] = words_[static_cast<size_t>(source)];
    UpdateEngine(current_pattern());
}

void CDrumSeq::SelectRow(int32_t row) {
    current_row_ = std::clamp(row, 0, drum_row_count - 1);
    SetDocumentModified();
    NotifyParameters();
    UpdateEngine(current_pattern());
}

void CDrumSeq::ClearPattern(bool notify) {
    CPattSeq::ClearPattern(notify);
    if (has_pattern()) words_[static_cast<size_t>(current_pattern())].fill(0);
    // Without notify the buttons are not told, but the engine is still updated.
    if (notify) NotifyParameters();
    UpdateEngine(current_pattern());
}

void CDrumSeq::NotifyParameters() {
    notify_field(parameter_sequencer::F_BAR);
    for (parameter_sequencer* b : buttons_) b->notify_value_changed();
}

bool CDrumSeq::IsStepBitSet(int32_t step) {
    if (!has_pattern()) return false;
    // The shift binds tighter than the mask: with row 2 selected, 0x6 >> 2 is 1, so the step is
    // on. A step out of range reads as word 0 and is off.
    return (word(current_pattern(), step) >> current_row_ & 1u) != 0;
}

void CDrumSeq::SetStepBit(int32_t step, bool on) {
    if (!has_pattern() || step < 0 || step >= kMaxSteps) return;
    uint32_t& w = words_[static_cast<size_t>(current_pattern())][static_cast<size_t>(step)];
    const uint32_t bit = 1u << current_row_;
    w = on ? (w | bit) : (w & ~bit);
    UpdateEngine(current_pattern());
    SetDocumentModified();
}

void CDrumSeq::BuildPatternEvents(int32_t pattern, MidiBar& bar) {
    // Set before the early returns, so a bad pattern number or a count of zero leaves a bar of one
    // step's length.
    bar.length = 6;
    if (pattern < 0 || pattern >= kPatternCount) return;
    const int32_t n = std::clamp(step_count(pattern), 0, kMaxSteps);
    if (n == 0) return;
    MidiBarWriter out(bar);
    const auto& words = words_[static_cast<size_t>(pattern)];
    for (int32_t s = 0; s < n; ++s) {
        const uint32_t w = words[static_cast<size_t>(s)];
        // The mask covers bits 1 to 16, the rows that play. A step with only the accent set adds
        // no events.
        if ((w & 0x1FFFEu) == 0) continue;
        const int32_t t = 6 * s;
        const uint8_t velocity = (w & 1u) ? 110 : 90;
        // All note-ons of a step are added before its note-offs one tick later, which keeps the
        // events in time order: step 4 starts notes at 24 and ends them at 25, well before step 5
        // at 30.
        for (int32_t r = 1; r < drum_row_count; ++r)
            if (w >> r & 1u) out.add(t, midi_word(0x90, static_cast<uint8_t>(row_notes_[r] & 0x7F), velocity));
        for (int32_t r = 1; r < drum_row_count; ++r)
            if (w >> r & 1u) out.add(t + 1, midi_word(0x80, static_cast<uint8_t>(row_notes_[r] & 0x7F), velocity));
    }
    // Six ticks a step, so 16 steps make a bar of 96.
    bar.length = 6 * n;
}
