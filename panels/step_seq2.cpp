/*
 * Stores step patterns, reads them from an archive and, for CStepSeq2, edits them and turns a
 * pattern into MIDI events. Both classes read their steps through read_step_record, whose layout
 * depends on the load version and on whether slides are stored. In CStepSeq2 the field methods act
 * on the selected step of the current pattern, and edits to steps end in UpdateEngine.
 * BuildPatternEvents later renders a pattern as a bar of 6 ticks per step. CStepSeq only loads its
 * data: patterns, tempo, song mode and song list.
 */
#include "panels/step_seq2.h"

#include <algorithm>

#include "document/archive/archive.h"
#include "document/load_version.h"
#include "modules/midi/midi_bar.h"
#include "panels/note_names.h"

KV_IMPLEMENT_SERIAL(CStepSeq2, CPattSeq, 1, false)
KV_IMPLEMENT_SERIAL(CStepSeq, CUG, 1, false)

namespace {
using F = parameter_sequencer::Field;

uint32_t note_word(uint8_t status, int32_t note, int32_t velocity) {
    return midi_word(status, midi_data_byte(note), midi_data_byte(velocity));
}
// A MIDI note-on with velocity 0 counts as a note-off, so a step with velocity 0 is raised to 1 to
// sound at all.
int32_t note_on_velocity(int32_t v) { return v < 1 ? 1 : (v > 127 ? 127 : v); }
}  // namespace

step_record read_step_record(CArchive& ar, int32_t version, bool with_slide) {
    step_record r;
    r.note = ar.ReadInt();
    r.velocity = ar.ReadInt();
    r.modulation = ar.ReadInt();
    r.third = ar.ReadInt();
    // The slide word exists only from version 23 on, and only where the caller's format has
    // slides.
    if (with_slide && version >= 23) r.slide = ar.ReadInt() != 0;
    // Version 14 has one more word in each record; it is read and dropped so the next record
    // starts at the right place.
    if (version == 14) ar.ReadInt();
    // Any negative note becomes -1, the mark for a rest; notes above 127 become 127.
    r.note = r.note < 0 ? -1 : std::min(r.note, 127);
    r.velocity = std::clamp(r.velocity, 0, 127);
    r.modulation = std::clamp(r.modulation, 0, 127);
    return r;
}

namespace {
// The bytes of one stored step record.
uint32_t record_bytes(int32_t version, bool with_slide) {
    // Has to match the reads in read_step_record: four words are 16 bytes, and the slide or the
    // extra word of version 14 makes 20. A change to one needs the same change in the other.
    return 16 + (with_slide && version >= 23 ? 4 : 0) + (version == 14 ? 4 : 0);
}
}  // namespace

// ---- CStepSeq2 ---------------------------------------------------------------------

CStepSeq2::CStepSeq2(Module_Info* type) : CPattSeq(type, false) {
    for (int32_t f : {F::F_STEP_NUM, F::F_NOTE, F::F_VELOCITY, F::F_MODULATION, F::F_SLIDE}) add_field(f);
    // ClearPattern works on the current pattern, so each one is selected first. Afterwards pattern
    // 1 is the current one.
    for (int32_t p = kPatternCount - 1; p >= 0; --p) {
        SetPattern(p);
        ClearPattern(true);
    }
    SetPattern(1);
}

const step_record& CStepSeq2::step(int32_t pattern, int32_t s) const {
    // Reading clamps to the nearest valid pattern and step, whereas set_step ignores indices out
    // of range.
    return steps_[static_cast<size_t>(std::clamp(pattern, 0, kPatternCount - 1))]
                 [static_cast<size_t>(std::clamp(s, 0, kMaxSteps - 1))];
}

step_record CStepSeq2::limited(step_record r) {
    r.note = r.note < 0 ? -1 : std::min(r.note, 127);
    r.velocity = std::clamp(r.velocity, 0, 127);
    r.modulation = std::clamp(r.modulation, 0, 127);
    return r;
}

void CStepSeq2::set_step(int32_t pattern, int32_t s, const step_record& r) {
    if (pattern < 0 || pattern >= kPatternCount || s < 0 || s >= kMaxSteps) return;
    steps_[static_cast<size_t>(pattern)][static_cast<size_t>(s)] = limited(r);
    UpdateEngine(current_pattern());
}

step_record& CStepSeq2::selected() {
    // Clamped again on each access, because SetStepNum stores its argument unchecked while there
    // is no pattern.
    return steps_[static_cast<size_t>(std::clamp(current_pattern(), 0, kPatternCount - 1))]
                 [static_cast<size_t>(std::clamp(selected_step_, 0, kMaxSteps - 1))];
}

void CStepSeq2::Serialize(CArchive& ar) {
    CPattSeq::Serialize(ar);
    const int32_t v = get_load_version();
    const uint32_t bytes = record_bytes(v, true);
    for (int32_t p = 0; p < kPatternCount; ++p) {
        const int32_t n = ar.ReadInt();
        const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
        // The whole block is asked for before the loop starts. The product is 64 bits wide, as a
        // large count times 20 would wrap in 32.
        ar.RequireBytes(uint64_t{count} * bytes);
        // The count is kept as stored, even if negative or above kMaxSteps; BuildPatternEvents
        // limits it when it is used.
        set_step_count_raw(p, n);
        for (uint32_t s = 0; s < count; ++s) {
            const step_record r = read_step_record(ar, v, true);
            if (s < static_cast<uint32_t>(kMaxSteps)) steps_[static_cast<size_t>(p)][s] = r;  // extra steps skipped
        }
    }
}

void CStepSeq2::RefreshStepCount(bool notify) {
    CPattSeq::RefreshStepCount(notify);
    SetStepNum(0);
    if (!notify) return;
    for (int32_t f : {F::F_STEP_NUM, F::F_NOTE, F::F_VELOCITY, F::F_MODULATION, F::F_SLIDE, F::F_STEP_NUM,
                      F::F_STEP_COUNT})
        notify_field_editable(f);
}

void CStepSeq2::CopyPattern(int32_t source, int32_t first, int32_t last) {
    CPattSeq::CopyPattern(source, first, last);
    if (source < 0 || source >= kPatternCount) return;
    // The target range is cut to the existing patterns; if first then lies beyond last, no steps
    // are copied.
    first = std::max(first, 0);
    last = std::min(last, kPatternCount - 1);
    for (int32_t p = first; p <= last; ++p) steps_[static_cast<size_t>(p)] = steps_[static_cast<size_t>(source)];
    UpdateEngine(current_pattern());
}

void CStepSeq2::SetStepCount(int32_t n) {
    // The selection is pulled inside the new length before the base class applies it: with 8
    // steps, step 12 becomes step 7. The outer max keeps it at 0 when the count is 0.
    selected_step_ = std::max(0, std::min(selected_step_, clamp_step_count(n) - 1));
    notify_field(F::F_STEP_NUM);
    CPattSeq::SetStepCount(n);
}

void CStepSeq2::ClearPattern(bool notify) {
    CPattSeq::ClearPattern(notify);
    if (has_pattern()) steps_[static_cast<size_t>(current_pattern())].fill(step_record{});
    if (notify) NotifyParameters();
    UpdateEngine(current_pattern());
}

void CStepSeq2::NotifyParameters() {
    notify_field(F::F_BAR);
    NotifyStepFields();
}

void CStepSeq2::SetStepNum(int32_t n) {
    selected_step_ = n;
    if (has_pattern()) {
        // A pattern without steps would give -1 here, so the result is held at 0.
        selected_step_ = std::max(0, std::min(n, step_count(current_pattern()) - 1));
        NotifyStepFields();
    }
    notify_field(F::F_STEP_NUM);
}

void CStepSeq2::NotifyStepFields() {
    for (int32_t f : {F::F_NOTE, F::F_VELOCITY, F::F_MODULATION, F::F_SLIDE}) notify_field(f);
}

std::string CStepSeq2::FieldText(int32_t f) {
    switch (f) {
        case F::F_STEP_NUM: return std::to_string(selected_step_);
        case F::F_NOTE: return note_name_text(selected().note);
        case F::F_VELOCITY: return std::to_string(selected().velocity);
        case F::F_MODULATION: return std::to_string(selected().modulation);
        case F::F_SLIDE: return selected().slide ? "1" : "0";
        default: return CPattSeq::FieldText(f);
    }
}

float CStepSeq2::FieldNormalised(int32_t f) {
    if (f == F::F_SLIDE) return selected().slide ? 1.0f : 0.0f;
    return CPattSeq::FieldNormalised(f);
}

void CStepSeq2::SetFieldText(int32_t f, double v, const std::string& text) {
    switch (f) {
        case F::F_STEP_NUM: SetStepNum(truncated(v)); return;
        // The note is parsed from the text, since it is shown as a name; the numeric fields use v.
        case F::F_NOTE: selected().note = parse_note_name(text); break;
        case F::F_VELOCITY: selected().velocity = std::clamp(truncated(v), 0, 127); break;
        case F::F_MODULATION: selected().modulation = std::clamp(truncated(v), 0, 127); break;
        default: CPattSeq::SetFieldText(f, v, text); return;
    }
    // Reached only by the cases that changed the selected step; the others have returned already.
    UpdateEngine(current_pattern());
}

void CStepSeq2::SetFieldNormalised(int32_t f, float x) {
    if (f != F::F_SLIDE) {
        CPattSeq::SetFieldNormalised(f, x);
        return;
    }
    selected().slide = x > 0.5f;
    UpdateEngine(current_pattern());
}

void CStepSeq2::BuildPatternEvents(int32_t pattern, MidiBar& bar) {
    // An invalid or empty pattern still lasts one step, 6 ticks, without events.
    bar.length = 6;
    if (pattern < 0 || pattern >= kPatternCount) return;
    const int32_t n = std::clamp(step_count(pattern), 0, kMaxSteps);
    if (n == 0) return;
    MidiBarWriter out(bar);
    const auto& steps = steps_[static_cast<size_t>(pattern)];
    int32_t t = 0;
    // The step whose note is still sounding because of its slide, or null. It points into steps_,
    // which is not changed here.
    const step_record* held = nullptr;
    // No data byte equals -1, so the first step always sends its modulation (controller 1); later
    // steps send it only when it changes.
    int32_t previous_modulation = -1;
    for (int32_t i = 0; i < n; ++i) {
        const step_record& s = steps[static_cast<size_t>(i)];
        const int32_t modulation = midi_data_byte(s.modulation);
        if (modulation != previous_modulation) {
            out.add(t, midi_word(0xB0, 1, static_cast<uint8_t>(modulation)));
            previous_modulation = modulation;
        }
        if (s.note < 0) {
            // A rest ends a note held by the previous step's slide.
            if (held) out.add(t, note_word(0x80, held->note, held->velocity));
            held = nullptr;
            t += 6;
            continue;
        }
        // The same note after a slide continues without a new note-on.
        const bool tie = held && held->note == s.note;
        if (!tie) {
            // The new note starts before the held one ends, at the same tick, so the two overlap.
            // Note 60 with slide, then 64 without: 60 on at 0, 64 on and 60 off at 6, 64 off at
            // 11, length 12.
            out.add(t, note_word(0x90, s.note, note_on_velocity(s.velocity)));
            if (held) out.add(t, note_word(0x80, held->note, held->velocity));
            held = nullptr;
        }
        if (s.slide) {
            held = &s;
        } else {
            // Without a slide the note ends one tick before the next step, so a repeated note is
            // struck again.
            out.add(t + 5, note_word(0x80, s.note, s.velocity));
            held = nullptr;
        }
        t += 6;
    }
    if (held) {
        // A slide on the last step has no successor to end it, so the note-off comes one tick
        // later and the bar grows to include it: a single sliding step gives length 7.
        out.add(t + 1, note_word(0x80, held->note, held->velocity));
        bar.length = t + 1;
    } else {
        bar.length = t;
    }
}

// ---- CStepSeq ---------------------------------------------------------------------

CStepSeq::CStepSeq(Module_Info* type) : CUG(type) {
    // Song entries the archive does not supply keep -1.
    song_.fill(-1);
    step_count_[0] = 8;
}

void CStepSeq::Serialize(CArchive& ar) {
    CUG::Serialize(ar);
    const int32_t v = get_load_version();
    rect_ = ar.ReadRect();
    // Patterns beyond 32 are read and dropped, so the stream stays aligned;
    // every stored pattern takes at least its count word.
    const int32_t stored = ar.ReadInt();
    // A negative count is treated as no patterns. The tempo lies between this count and the
    // patterns, so the order of the reads is fixed.
    const uint32_t patterns = stored > 0 ? static_cast<uint32_t>(stored) : 0;
    bpm_ = ar.ReadFloat();
    ar.RequireBytes(uint64_t{patterns} * 4);
    const uint32_t bytes = record_bytes(v, false);
    for (uint32_t p = 0; p < patterns; ++p) {
        const int32_t n = ar.ReadInt();
        const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
        ar.RequireBytes(uint64_t{count} * bytes);
        const bool kept = p < static_cast<uint32_t>(kPatternCount);
        if (kept) step_count_[p] = std::clamp(n, 0, kMaxSteps);
        for (uint32_t s = 0; s < count; ++s) {
            // This format has no slides, so the word is not read whatever the version.
            const step_record r = read_step_record(ar, v, false);
            if (kept && s < static_cast<uint32_t>(kMaxSteps)) steps_[p][s] = r;
        }
    }
    song_mode_ = ar.ReadInt() != 0;
    const int32_t n = ar.ReadInt();
    const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
    ar.RequireBytes(uint64_t{count} * 4);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t entry = ar.ReadInt();
        // Entries past the 100 that song_ takes are still read, to keep the stream position right,
        // and then dropped.
        if (i < 100) song_[i] = CPattSeq::clamp_pattern(entry);
    }
}
