#include "panels/envelope_editor.h"

#include <algorithm>
#include <cmath>

#include "common/conversions.h"
#include "document/parameter_cug_xtra2.h"
#include "document/pin_types.h"
#include "gui/group.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/text_label.h"
#include "gui/visual_ob.h"
#include "gui/widgets/my_edit.h"
#include "modules/dsp/ug_envelope_ms.h"
#include "panels/display_drawing.h"
#include "platform/dc.h"
#include "platform/gdi_bitmap.h"
#include "platform/keyboard.h"
#include "platform/menu.h"
#include "platform/wnd.h"

KV_IMPLEMENT_SERIAL(Ctl_Env_Edit, Ctl_SelfDrawing, 1, false)

namespace {
// The number that starts the text; not finite gives 0.
float read_number(const std::string& text) {
    const double v = text_to_double(text);
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? f : 0.0f;
}
}  // namespace

Ctl_Env_Edit::Ctl_Env_Edit(Module_Info* type) : Ctl_SelfDrawing(type) {
    SetDatatype(DT_TEXT);
    auto cur = std::make_unique<parameter_cug_xtra2>(this, "Cur Segment", &Ctl_Env_Edit::SetCurSegment,
                                                     &Ctl_Env_Edit::GetCurSegment, std::string());
    auto rate = std::make_unique<parameter_cug_xtra2>(this, "Segment Rate", &Ctl_Env_Edit::SetSegmentRate,
                                                      &Ctl_Env_Edit::GetSegmentRate);
    auto level = std::make_unique<parameter_cug_xtra2>(this, "Segment Level", &Ctl_Env_Edit::SetSegmentLevel,
                                                       &Ctl_Env_Edit::GetSegmentLevel);
    fields_[0] = cur.get();
    fields_[1] = rate.get();
    fields_[2] = level.get();
    add_extra_parameter(std::move(cur));
    add_extra_parameter(std::move(rate));
    add_extra_parameter(std::move(level));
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
    // A program change (or a value set from outside) is heard at once.
    if (!by_user) SendValueToEngine();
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

std::string Ctl_Env_Edit::PointsText() const {
    std::string text;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (static_cast<int>(i) == sustain_) text += 'S';
        text += '(' + double_to_text(points_[i].time) + ',' + double_to_text(points_[i].level) + ')';
    }
    return text;
}

void Ctl_Env_Edit::write_back() { SetValueText(-1, PointsText()); }

void Ctl_Env_Edit::select(int index) {
    if (index < 0 || index >= static_cast<int>(points_.size())) return;
    selected_ = index;
}

void Ctl_Env_Edit::NotifySegmentFields() {
    for (generic_parameter* p : fields_)
        if (p) p->notify_value_changed();
}

void Ctl_Env_Edit::set_view(float span, float offset) {
    span_ = std::clamp(std::isfinite(span) ? span : 3.0f, kMinSpan, kMaxSpan);
    offset_ = std::clamp(std::isfinite(offset) ? offset : 0.0f, -(kLastTime + kMaxSpan), kMaxSpan);
}

void Ctl_Env_Edit::zoom(float factor) { set_view(span_ * factor, offset_); }

// ---- the fields of the selected point ------------------------------------------------

int32_t Ctl_Env_Edit::GetCurSegment() { return selected_ >= 0 ? selected_ : 0; }

void Ctl_Env_Edit::SetCurSegment(int32_t index) {
    select(index);
    NotifySegmentFields();
    NotifyRepaint();
}

float Ctl_Env_Edit::GetSegmentRate() {
    if (selected_ < 0) return 0.0f;
    const float previous = selected_ > 0 ? points_[static_cast<size_t>(selected_ - 1)].time : 0.0f;
    return points_[static_cast<size_t>(selected_)].time - previous;
}

void Ctl_Env_Edit::SetSegmentRate(float seconds) {
    if (selected_ < 0 || !std::isfinite(seconds)) return;
    const float previous = selected_ > 0 ? points_[static_cast<size_t>(selected_ - 1)].time : 0.0f;
    points_[static_cast<size_t>(selected_)].time = previous + seconds;
    write_back();
}

float Ctl_Env_Edit::GetSegmentLevel() {
    return selected_ >= 0 ? points_[static_cast<size_t>(selected_)].level * 10.0f : 0.0f;
}

void Ctl_Env_Edit::SetSegmentLevel(float volts) {
    if (selected_ < 0 || selected_ + 1 == static_cast<int>(points_.size()) || !std::isfinite(volts)) return;
    points_[static_cast<size_t>(selected_)].level = std::clamp(volts * 0.1f, -1.0f, 1.0f);
    NotifyRepaint();
    write_back();
}

// ---- editing --------------------------------------------------------------------------

void Ctl_Env_Edit::MovePoint(float dt, float dlevel) {
    if (selected_ < 0) return;
    const auto i = static_cast<size_t>(selected_);
    const bool last = i + 1 == points_.size();
    const float lo = i > 0 ? points_[i - 1].time : 0.0f;
    const float hi = last ? kLastTime : points_[i + 1].time;
    env_seg& p = points_[i];
    float t = p.time + dt;
    if (!std::isfinite(t)) t = p.time;
    p.time = std::max(std::min(t, hi), lo);
    float level = p.level - dlevel;
    if (!std::isfinite(level)) level = p.level;
    p.level = last ? 0.0f : std::clamp(level, -1.0f, 1.0f);
    NotifySegmentFields();
}

KvPoint Ctl_Env_Edit::point_at(size_t i, double pps, double mid, int32_t height) const {
    const env_seg& p = points_[i];
    const auto y_mid = static_cast<int32_t>(mid);
    return {display::to_pixel((p.time + offset_) * pps, 0),
            display::to_pixel(mid - p.level * height / 2.0, y_mid)};
}

int Ctl_Env_Edit::HitTest(int32_t x, int32_t y, KvSize window) const {
    const double pps = window.cx / static_cast<double>(span_);
    const double mid = window.cy / 2;
    for (size_t i = 0; i < points_.size(); ++i) {
        const KvPoint p = point_at(i, pps, mid, window.cy);
        if (x >= p.x - 3 && x <= p.x + 3 && y >= p.y - 3 && y <= p.y + 3) return static_cast<int>(i);
    }
    return -1;
}

void Ctl_Env_Edit::LButtonDown(CWnd* window, uint32_t, int32_t x, int32_t y) {
    const KvSize size = display::client_size(window, GetSize());
    drag_mode_ = DRAG_NONE;
    last_ = {x, y};
    dragging_ = false;
    const int hit = HitTest(x, y, size);
    if (hit >= 0) {
        dragging_ = true;
        if (hit != selected_) {
            select(hit);
            NotifySegmentFields();
            NotifyRepaint();
        }
        edge_step_ = span_ * 5.0f / size.cx;
        return;
    }
    if (y <= 11 && x > size.cx - 24) {
        drag_mode_ = x > size.cx - 12 ? DRAG_ZOOM_OUT : DRAG_ZOOM_IN;
        zoom(drag_mode_ == DRAG_ZOOM_OUT ? 1.1f : 0.9090909f);
        NotifyRepaint();
        RequestRefresh();
    }
}

void Ctl_Env_Edit::MouseMove(CWnd* window, uint32_t, int32_t x, int32_t y) {
    const KvSize size = display::client_size(window, GetSize());
    if (!dragging_) {
        const float most = 10.0f * span_ / size.cx;
        set_view(span_, std::min(offset_ + (x - last_.x) * span_ / size.cx, most));
        NotifyRepaint();
        last_ = {x, y};
        return;
    }
    if (selected_ < 0) return;
    if (x < 10 && last_.x > 9) {
        drag_mode_ = DRAG_SCROLL_LEFT;
        RequestRefresh();
    }
    if (x > size.cx - 10 && last_.x < size.cx - 9) {
        drag_mode_ = DRAG_SCROLL_RIGHT;
        RequestRefresh();
    }
    if (x > 10 && x < size.cx - 9) drag_mode_ = DRAG_NONE;
    const float time = points_[static_cast<size_t>(selected_)].time;
    MovePoint(x * span_ / size.cx - offset_ - time, (y - last_.y) / (size.cy / 2.0f));
    NotifyRepaint();
    last_ = {x, y};
    SendValueToEngine();
    NotifySegmentFields();
}

void Ctl_Env_Edit::LButtonUp(CWnd*, uint32_t, int32_t, int32_t) {
    CancelRefresh();
    drag_mode_ = DRAG_NONE;
    if (!dragging_) return;
    dragging_ = false;
    NotifyRepaint();
    write_back();
}

bool Ctl_Env_Edit::OnIdleRefresh() {
    switch (drag_mode_) {
        case DRAG_ZOOM_OUT: zoom(1.1f); break;
        case DRAG_ZOOM_IN: zoom(0.9090909f); break;
        case DRAG_SCROLL_LEFT:
        case DRAG_SCROLL_RIGHT: {
            if (selected_ < 0) return false;
            const auto i = static_cast<size_t>(selected_);
            env_seg& p = points_[i];
            const float before = p.time;
            if (drag_mode_ == DRAG_SCROLL_LEFT)
                p.time = std::max(p.time - edge_step_, i > 0 ? points_[i - 1].time : 0.0f);
            else
                p.time = std::min(p.time + edge_step_, i + 1 < points_.size() ? points_[i + 1].time : kLastTime);
            const float moved = p.time - before;
            if (moved == 0.0f) return true;
            set_view(span_, offset_ - moved);
            break;
        }
        default: return false;
    }
    NotifyRepaint();
    return true;
}

void Ctl_Env_Edit::KeyDown(CWnd* window, uint32_t key, uint32_t, uint32_t flags) {
    constexpr uint32_t kRepeat = 0x4000, kTab = 0x09, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
    if (flags & kRepeat) return;
    const KvSize size = display::client_size(window, GetSize());
    switch (key) {
        case kTab: {
            const int next = selected_ + (shift_key_down() || control_key_down() ? -1 : 1);
            if (selected_ < 0 || next < 0 || next >= static_cast<int>(points_.size())) return;
            select(next);
            NotifyRepaint();
            NotifySegmentFields();
            return;
        }
        case kLeft: MovePoint(-span_ / size.cx, 0.0f); break;
        case kRight: MovePoint(span_ / size.cx, 0.0f); break;
        case kUp: MovePoint(0.0f, -1.0f / (size.cy / 2.0f)); break;
        case kDown: MovePoint(0.0f, 1.0f / (size.cy / 2.0f)); break;
        default: return;
    }
    NotifyRepaint();
    write_back();
}

void Ctl_Env_Edit::FillContextMenu(CWnd* window, CMenu& menu, int32_t x, int32_t y) {
    const int hit = HitTest(x, y, display::client_size(window, GetSize()));
    if (hit < 0) return;
    select(hit);
    NotifySegmentFields();
    NotifyRepaint();
    if (hit + 1 < static_cast<int>(points_.size())) menu.AppendItem(CMD_DEL_SEGMENT, "Del Segment");
    menu.AppendItem(CMD_INS_SEGMENT, "Ins Segment");
    menu.AppendItem(CMD_SUSTAIN_SEG, "Sustain Seg", hit == sustain_);
}

void Ctl_Env_Edit::OnCommand(int32_t command_id) {
    const bool have = selected_ >= 0 && selected_ < static_cast<int>(points_.size());
    switch (command_id) {
        case CMD_DEL_SEGMENT:
            if (!have) return;
            if (sustain_ == selected_) sustain_ = -1;
            if (sustain_ > selected_) --sustain_;
            points_.erase(points_.begin() + selected_);
            // The point after the removed one, or the new last one.
            if (selected_ >= static_cast<int>(points_.size())) selected_ = static_cast<int>(points_.size()) - 1;
            break;
        case CMD_INS_SEGMENT: {
            if (!have) return;
            const env_seg previous = selected_ > 0 ? points_[static_cast<size_t>(selected_ - 1)] : env_seg{0.0f, 0.0f};
            const env_seg& here = points_[static_cast<size_t>(selected_)];
            const env_seg middle{(previous.level + here.level) / 2, (previous.time + here.time) / 2};
            points_.insert(points_.begin() + selected_, middle);
            if (sustain_ >= selected_) ++sustain_;
            ++selected_;
            break;
        }
        case CMD_SUSTAIN_SEG:
            if (!have) return;
            sustain_ = sustain_ == selected_ ? -1 : selected_;
            break;
        default: Ctl_SelfDrawing::OnCommand(command_id); return;
    }
    SendValueToEngine();
    NotifyRepaint();
    write_back();
}

// ---- the panel ------------------------------------------------------------------------

CVisualOb* Ctl_Env_Edit::CreateView(int32_t view_kind) {
    CVisualOb* view = Ctl_SelfDrawing::CreateView(view_kind);
    if (view) view->SetFlags(VF_THICK_BORDER, true);
    return view;
}

void Ctl_Env_Edit::DecorateView(CVisualOb& group) {
    Ctl_SelfDrawing::DecorateView(group);
    auto* strip = new CGroup;
    strip->set_tab_index(1);
    const auto owned = [](CVisualOb* v) {
        v->SetFlags(VF_OWNED, true);
        return v;
    };
    const auto edit = [&](generic_parameter* p, int32_t chars, int32_t tab) {
        auto* e = new CMyEdit(DT_TEXT, chars);
        e->SetParameter(p);
        e->set_tab_index(tab);
        return owned(e);
    };
    strip->AddChildAt(edit(fields_[0], 2, 1), 0, 2);
    strip->AddChildAt(owned(new CMyTextLabel("T", {}, true)), 0, 3);
    strip->AddChildAt(edit(fields_[1], -1, 2), 0, 4);
    strip->AddChildAt(owned(new CMyTextLabel("L", {}, true)), 0, 5);
    strip->AddChildAt(edit(fields_[2], -1, 3), 0, 6);
    group.AddOwnedChild(strip);
}

void Ctl_Env_Edit::draw_scales(CDC& dc, int32_t w, int32_t h, SkinInfo* skin) {
    const int32_t mid = h / 2;
    const double pps = w / static_cast<double>(span_);
    display::line(dc, 0, mid, w, mid, display::kGrid);
    display::line(dc, w / 2, 0, w / 2, h, display::kGrid);
    ScopedSkinFont font(skin, dc, "tty", display::kAlignCentreTop);
    const int32_t char_h = display::char_height(dc);
    const bool fine = pps > 400.0;
    const double step = fine ? 0.01 : 0.1;
    const int every = std::max(1, 5 * ((static_cast<int>(50.0 / (step * pps)) + 3) / 5));
    // From the first tick inside the window (the view may be scrolled far).
    const long first = std::max(0L, static_cast<long>(std::ceil(-offset_ / step - 1e-9)));
    for (long i = first;; ++i) {
        const double t = i * step;
        const double x = (t + offset_) * pps;
        if (x >= w) break;
        const int32_t k = i % 10 == 0 ? 4 : 2;
        const auto xi = static_cast<int32_t>(x);
        display::line(dc, xi, mid + k, xi, mid - k, display::kGrid);
        if (i % every == 0) dc.TextAt(xi, mid - k - char_h, display::format(fine ? "%2.2f" : "%2.1f", t));
    }
    dc.SetTextAlign(display::kAlignLeftTop);
    for (int v = -10; v <= 10; v += 5)
        dc.TextAt(w / 2 + 2, static_cast<int32_t>(mid - v * h * 0.05 - char_h / 2), display::format("%2.1f", v));
    font.Restore();
}

void Ctl_Env_Edit::Paint(CWnd* window, CDC& dc) {
    const display::area a = display::begin_paint(window, dc, GetSize());
    draw_scales(dc, a.w, a.h, a.skin);
    const double pps = a.w / static_cast<double>(span_);
    const int32_t mid = a.h / 2;
    KvPoint from{display::to_pixel(offset_ * pps, 0), mid};
    for (size_t i = 0; i < points_.size(); ++i) {
        const uint32_t pen = static_cast<int>(i) == selected_ ? display::kWhite : display::kTrace;
        const KvPoint p = point_at(i, pps, mid, a.h);
        display::line(dc, from.x, from.y, p.x, p.y, pen);
        const KvPoint square[5] = {{p.x - 3, p.y - 3}, {p.x + 3, p.y - 3}, {p.x + 3, p.y + 3}, {p.x - 3, p.y + 3}, {p.x - 3, p.y - 3}};
        dc.Polyline(square, 5, pen, 1);
        if (static_cast<int>(i) == sustain_) {
            const int32_t y0 = p.y - 3 < 7 ? p.y + 5 : p.y - 11;
            const KvPoint s[6] = {{p.x - 3, y0 + 6}, {p.x + 3, y0 + 6}, {p.x + 3, y0 + 3}, {p.x - 3, y0 + 3}, {p.x - 3, y0}, {p.x + 3, y0}};
            dc.Polyline(s, 6, pen, 1);
        }
        from = p;
    }
    // The zoom buttons' picture, in the system's button colours.
    if (const auto zoom = GdiBitmap::LoadMappedResource(kZoomBitmapId))
        dc.DrawBitmap(*zoom, a.w - 25, 1, zoom->width(), zoom->height(), 0, 0);
}
