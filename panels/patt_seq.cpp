#include "panels/patt_seq.h"

#include <algorithm>
#include <cmath>

#include "common/conversions.h"
#include "document/archive/archive.h"
#include "document/load_version.h"
#include "document/panel_services.h"
#include "gui/visual_ob.h"
#include "panels/ctl_step_seq.h"
#include "modules/midi/ug_step_sequencer.h"

KV_IMPLEMENT_SERIAL(CPattSeq, CControl, 1, false)

CPattSeq::CPattSeq(Module_Info* type, bool drum_layout) : CControl(type), drum_layout_(drum_layout) {
    set_table_size(0);
    song_.fill(-1);
    song_[0] = 1;
    step_count_.fill(16);
    for (int32_t f : {parameter_sequencer::F_BPM, parameter_sequencer::F_STEP_COUNT, parameter_sequencer::F_BAR,
                      parameter_sequencer::F_PATTERN, parameter_sequencer::F_MODE, parameter_sequencer::F_BEAT})
        add_field(f);
}

void CPattSeq::add_field(int32_t f) {
    auto p = std::make_unique<parameter_sequencer>(parameter_sequencer::kField, this, f);
    fields_[static_cast<size_t>(f)] = p.get();
    add_parameter(std::move(p));
}

void CPattSeq::add_parameter(std::unique_ptr<parameter_sequencer> p) { add_extra_parameter(std::move(p)); }

parameter_sequencer* CPattSeq::field(int32_t f) const {
    return f >= 0 && f < parameter_sequencer::kFieldCount ? fields_[static_cast<size_t>(f)] : nullptr;
}

void CPattSeq::notify_field(int32_t f) {
    if (parameter_sequencer* p = field(f)) p->notify_value_changed();
}

void CPattSeq::notify_field_editable(int32_t f) {
    if (parameter_sequencer* p = field(f)) p->notify_editable_changed();
}

int32_t CPattSeq::truncated(double v) {
    if (!(v == v)) return 0;  // NaN
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

int32_t CPattSeq::step_count(int32_t pattern) const {
    return pattern >= 0 && pattern < kPatternCount ? step_count_[static_cast<size_t>(pattern)] : 0;
}

int32_t CPattSeq::seq_song_entry(int32_t bar) { return song_entry(bar); }

// ---- stored form ------------------------------------------------------------------

void CPattSeq::Serialize(CArchive& ar) {
    CControl::Serialize(ar);
    const int32_t v = get_load_version();
    if (v < 18) {
        ar.RequireBytes(16);
        for (int i = 0; i < 4; ++i) ar.ReadInt();
    }
    ar.ReadInt();
    bpm_ = ar.ReadFloat();
    song_mode_ = ar.ReadInt() != 0;
    const int32_t n = ar.ReadInt();
    const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
    ar.RequireBytes(uint64_t{count} * 4);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t entry = ar.ReadInt();
        if (i < static_cast<uint32_t>(kSongLength)) song_[i] = clamp_pattern(entry);  // extra entries skipped
    }
    if (v >= 25) current_pattern_ = clamp_pattern(ar.ReadInt());
}

// ---- operations ---------------------------------------------------------------

void CPattSeq::SetBPM(float bpm) {
    bpm_ = bpm;
    NotifyParameters();
    UpdateEngine(current_pattern_);
}

void CPattSeq::SetPattern(int32_t n) {
    if (n == current_pattern_) return;
    n = clamp_pattern(n);
    const int32_t old_count = step_count(current_pattern_);
    const bool force = n < 0 || current_pattern_ < 0;
    current_pattern_ = n;
    if (song_mode_) {
        song_[static_cast<size_t>(current_bar_)] = n;
        hand_over_sequence(false);
    } else {
        UpdateEngine(n);
    }
    notify_field(parameter_sequencer::F_PATTERN);
    if (step_count(current_pattern_) != old_count) notify_field(parameter_sequencer::F_STEP_COUNT);
    RefreshStepCount(force);
}

void CPattSeq::SelectBar(int32_t bar) {
    if (bar == current_bar_) return;
    bar = bar < 0 ? 0 : (bar > kSongLength - 1 ? kSongLength - 1 : bar);
    current_bar_ = bar;
    SetPattern(song_[static_cast<size_t>(bar)]);
    NotifyParameters();
}

void CPattSeq::SetSongMode(bool on) {
    song_mode_ = on;
    hand_over_sequence(false);
    notify_field_editable(parameter_sequencer::F_BAR);
}

void CPattSeq::SetStepCount(int32_t n) {
    if (!has_pattern()) return;
    step_count_[static_cast<size_t>(current_pattern_)] = clamp_step_count(n);
    notify_field(parameter_sequencer::F_STEP_COUNT);
    UpdateEngine(current_pattern_);
}

void CPattSeq::CopyPattern(int32_t source, int32_t first, int32_t last) {
    if (source < 0 || source >= kPatternCount) return;
    first = first < 0 ? 0 : first;
    last = last > kPatternCount - 1 ? kPatternCount - 1 : last;
    for (int32_t p = first; p <= last; ++p) step_count_[static_cast<size_t>(p)] = step_count_[static_cast<size_t>(source)];
}

void CPattSeq::ClearPattern(bool) {
    if (has_pattern()) SetStepCount(16);
}

void CPattSeq::RefreshStepCount(bool notify) {
    if (!notify) return;
    notify_field_editable(parameter_sequencer::F_STEP_COUNT);
    notify_field(parameter_sequencer::F_STEP_COUNT);
}

void CPattSeq::UpdateEngine(int32_t) { hand_over_sequence(true); }

void CPattSeq::hand_over_sequence(bool render) {
    ug_step_sequencer* unit = sequencer_unit();
    if (!unit) {
        rendered_.reset();  // the next unit gets the patterns as they are then
        return;
    }
    if (render || !rendered_) {
        auto bars = std::make_shared<step_seq_bars>();
        bars->serial = ++bars_serial_;
        MidiBar bar;
        for (int32_t p = -1; p < kPatternCount; ++p) {
            bar.clear();
            BuildPatternEvents(p, bar);
            bars->bars[static_cast<size_t>(p < 0 ? kPatternCount : p)] = step_seq_bars::keep(bar);
        }
        rendered_ = std::move(bars);
    }
    auto image = std::make_unique<step_seq_image>();
    image->serial = ++image_serial_;
    image->bpm = bpm_;
    image->song_mode = song_mode_;
    image->current_pattern = current_pattern_;
    std::copy(song_.begin(), song_.end(), image->song.begin());
    image->bars = rendered_;
    unit->take_sequence(std::move(image));
}

void CPattSeq::CopyPatternDialog() {
    if (PanelServices* panel = panel_services()) panel->OpenPatternCopy(*this);
}

// ---- fields -----------------------------------------------------------------------

std::string CPattSeq::FieldText(int32_t f) {
    switch (f) {
        case parameter_sequencer::F_BPM: return double_to_fixed_text(static_cast<double>(bpm_), 1);
        case parameter_sequencer::F_STEP_COUNT: return std::to_string(step_count(current_pattern_));
        case parameter_sequencer::F_BAR: return std::to_string(current_bar_);
        case parameter_sequencer::F_PATTERN: return std::to_string(current_pattern_);
        case parameter_sequencer::F_MODE: return song_mode_ ? "1" : "0";
        default: return {};
    }
}

bool CPattSeq::FieldEditable(int32_t f) {
    switch (f) {
        case parameter_sequencer::F_BAR: return song_mode_;
        case parameter_sequencer::F_BPM:
        case parameter_sequencer::F_PATTERN:
        case parameter_sequencer::F_MODE:
        case parameter_sequencer::F_BEAT: return true;
        default: return current_pattern_ >= 0;
    }
}

float CPattSeq::FieldNormalised(int32_t f) {
    switch (f) {
        case parameter_sequencer::F_BPM: return bpm_;
        case parameter_sequencer::F_BEAT: return beat_;
        default: return 0.0f;
    }
}

void CPattSeq::SetFieldText(int32_t f, double v, const std::string&) {
    switch (f) {
        case parameter_sequencer::F_BPM: SetBPM(static_cast<float>(v)); break;
        case parameter_sequencer::F_STEP_COUNT: SetStepCount(truncated(v)); break;
        case parameter_sequencer::F_BAR: SelectBar(truncated(v)); break;
        case parameter_sequencer::F_PATTERN: SetPattern(truncated(v)); break;
        case parameter_sequencer::F_MODE: SetSongMode(v > 0.5); break;
        default: break;
    }
}

void CPattSeq::SetFieldNormalised(int32_t f, float x) {
    if (f == parameter_sequencer::F_BPM) SetBPM(x);
}

// ---- engine -----------------------------------------------------------------------

ug_step_sequencer* CPattSeq::sequencer_unit() const { return dynamic_cast<ug_step_sequencer*>(engine_object()); }

ug_base* CPattSeq::CreateEngineObject() {
    ug_base* u = CControl::CreateEngineObject();
    if (u && song_mode_ && current_bar_ != 0) {
        current_bar_ = 0;
        SetPattern(song_[0]);
        NotifyParameters();
    }
    if (u) UpdateEngine(current_pattern_);
    return u;
}

void CPattSeq::Refresh() {
    ug_step_sequencer* unit = sequencer_unit();
    if (!unit) return;
    beat_ = static_cast<float>(unit->beat_indicator()) * 0.01f;
    notify_field(parameter_sequencer::F_BEAT);
    if (song_mode_) SelectBar(unit->song_bar());
}

CVisualOb* CPattSeq::CreateView(int32_t view_kind) {
    if (view_kind == VIEW_PANEL) return new ctl_step_seq(this, drum_layout_);
    return CControl::CreateView(view_kind);
}

void CPattSeq::DecorateView(CVisualOb& box) {
    if (box.GetViewId() == VIEW_PANEL) return;
    CControl::DecorateView(box);
}
