#include "panels/envelope_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/pin_types.h"
#include "modules/dsp/ug_envelope_ms.h"

KV_IMPLEMENT_SERIAL(Ctl_Env_Edit, Ctl_SelfDrawing, 1, false)

namespace {
// A number of the text, as strtod reads it; not finite gives 0.
float read_number(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? f : 0.0f;
}
}  // namespace

Ctl_Env_Edit::Ctl_Env_Edit(Module_Info* type) : Ctl_SelfDrawing(type) {
    SetDatatype(DT_TEXT);
    OnValueChanged(false);
}

void Ctl_Env_Edit::Serialize(CArchive& ar) {
    Ctl_SelfDrawing::Serialize(ar);
    ParseText();
}

ug_base* Ctl_Env_Edit::CreateEngineObject() {
    ug_base* u = CUG::CreateEngineObject();
    if (auto* env = dynamic_cast<ug_envelope_ms*>(u)) env->attach_segment_tables(tables_);
    if (u) SendValueToEngine();
    return u;
}

void Ctl_Env_Edit::OnValueChanged(bool by_user) {
    if (GetValueText(-1).empty()) {
        SetValueText(-1, kDefaultText);
        return;
    }
    ParseText();
    CControl::OnValueChanged(by_user);
    CDocOb::Notify(NC_PROGRAM, 0);
}

void Ctl_Env_Edit::SendValueToEngine() {
    if (!engine_object()) return;
    tables_->publish(BuildSegmentTable());
    SendToEngineClones(ug_envelope_ms::kReloadTable, 0);
}

void Ctl_Env_Edit::ParseText() {
    const int remembered = selected_ >= 0 ? selected_ : 0;
    points_.clear();
    selected_ = -1;
    sustain_ = -1;
    const std::string text = GetValueText(-1);
    // `at` is where the rest of the text starts; each search looks at the
    // rest only, so a long text is read in one pass.
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('(', at);
        const size_t comma = text.find(',', at);
        const size_t close = text.find(')', at);
        if (close == std::string::npos || close == at) break;
        if (open == std::string::npos || comma == std::string::npos || !(open < comma && comma < close)) break;
        const float time = read_number(text.substr(open + 1, comma - open - 1));
        const float level = read_number(text.substr(comma + 1, close - comma - 1));
        points_.push_back({level, time});
        const int index = static_cast<int>(points_.size()) - 1;
        if (index == remembered) selected_ = index;
        if (text[at] == 'S') sustain_ = index;
        at = close + 1;
    }
    // The selection stays a point of the list.
    if (selected_ < 0 && !points_.empty()) selected_ = static_cast<int>(points_.size()) - 1;
}

std::vector<envelope_segment> Ctl_Env_Edit::BuildSegmentTable() const {
    const size_t n = std::min(points_.size(), kMaxTablePoints);
    std::vector<envelope_segment> table;
    table.reserve(n + 1);
    float previous_level = 0.0f;
    float previous_time = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const env_seg& p = points_[i];
        const double dt = std::max(std::fabs(static_cast<double>(p.time) - previous_time), 0.0001);
        const double rate = std::fabs((static_cast<double>(p.level) - previous_level) / dt);
        int32_t kind = envelope_segment::PLAIN;
        if (static_cast<int>(i) == sustain_) kind = envelope_segment::SUSTAIN;
        if (i + 1 == n) kind = envelope_segment::END;
        table.push_back({p.level, static_cast<float>(rate), kind});
        previous_level = p.level;
        previous_time = p.time;
    }
    table.push_back({0.0f, 10.0f, envelope_segment::END});
    return table;
}
