#include "panels/wave_shaper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/conversions.h"
#include "document/pin_types.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/visual_ob.h"
#include "gui/widgets/my_edit.h"
#include "panels/display_drawing.h"
#include "platform/dc.h"
#include "platform/wnd.h"

KV_IMPLEMENT_SERIAL(Ctl_WaveShape, Ctl_SelfDrawing, 1, false)
KV_IMPLEMENT_SERIAL(Ctl_WaveShape2, Ctl_SelfDrawing, 1, false)

namespace {
constexpr int kDisplay = 100;

// The number that starts the text; not finite gives 0.
double read_number(const std::string& text) {
    const double v = text_to_double(text);
    return std::isfinite(v) ? v : 0.0;
}

// Truncated toward zero, then limited to the display. The small nudge
// keeps a pixel written as "%3.1f" volts the same pixel when read back
// (3 * 0.1 - 5 reads as 2.9999...).
int32_t to_pixel(double v) {
    v += 1e-6;
    if (!(v > 0.0)) return 0;
    if (v >= kDisplay) return kDisplay;
    return static_cast<int32_t>(v);
}
}  // namespace

// ---- points ---------------------------------------------------------------------

void Ctl_WaveShape::ReadPoints(const std::string& text, point_array& points) {
    size_t at = 0;
    for (int i = 0; i < kPoints && at < text.size(); ++i) {
        const size_t open = text.find('(', at);
        const size_t comma = text.find(',', at);
        const size_t close = text.find(')', at);
        if (open == std::string::npos || comma == std::string::npos || close == std::string::npos) break;
        if (!(open < comma && comma < close)) break;
        const double input = read_number(text.substr(open + 1, comma - open - 1));
        const double output = read_number(text.substr(comma + 1, close - comma - 1));
        points[static_cast<size_t>(i)] = {to_pixel((input + 5.0) * 10.0), to_pixel((5.0 - output) * 10.0)};
        at = close + 1;
    }
    // Inside the display, from left to right, the end points at the edges.
    points.front().x = 0;
    points.back().x = kDisplay;
    for (size_t i = 1; i < points.size(); ++i) points[i].x = std::max(points[i].x, points[i - 1].x);
    for (wave_point& p : points) p.y = std::clamp(p.y, 0, kDisplay);
}

std::string Ctl_WaveShape::PointsText(const point_array& points) {
    std::string text;
    for (const wave_point& p : points)
        text += '(' + double_to_fixed_text(p.x * 0.1 - 5.0, 1) + ',' + double_to_fixed_text(5.0 - p.y * 0.1, 1) + ')';
    return text;
}

void Ctl_WaveShape::RenderPoints(const point_array& points, float* table) {
    int start = 0;
    for (int i = 1; i < kPoints; ++i) {
        const wave_point& a = points[static_cast<size_t>(i - 1)];
        const wave_point& b = points[static_cast<size_t>(i)];
        const double end = b.x * 5.12;
        for (int k = start; k < end && k < kWaveCurveSize - 2; ++k) {
            const double y = a.y + (b.y - a.y) * (k - start) / (end - start);
            table[k] = static_cast<float>((50.0 - y) * 0.01);
        }
        start = static_cast<int>(end);
    }
    table[512] = 2.0f * table[511] - table[510];
    table[513] = table[512];
}

// ---- Ctl_WaveShape ------------------------------------------------------------------

Ctl_WaveShape::Ctl_WaveShape(Module_Info* type) : Ctl_SelfDrawing(type), curves_(kTableSize) {
    SetDatatype(DT_TEXT);
    OnValueChanged(true);
}

void Ctl_WaveShape::Serialize(CArchive& ar) {
    Ctl_SelfDrawing::Serialize(ar);
    ParseText();
}

void Ctl_WaveShape::AfterLoad() {
    Ctl_SelfDrawing::AfterLoad();
    UpdateCurves();
}

ug_base* Ctl_WaveShape::CreateEngineObject() {
    ug_base* u = CUG::CreateEngineObject();
    if (u) {
        if (auto* shaper = dynamic_cast<ug_wave_shaper*>(u)) shaper->attach_curve_table(this);
        last_filled_ = 0;  // the table may be a new one: write it again
        UpdateCurves();
        SendToEngineClones(2, GetCurrentPatch());
    }
    return u;
}

void Ctl_WaveShape::SendValueToEngine() { SendToEngineClones(1, GetCurrentPatch()); }

void Ctl_WaveShape::OnValueChanged(bool by_user) {
    if (GetValueText(-1).empty()) {
        SetValueText(-1, DefaultText());
        return;
    }
    ParseText();
    UpdateCurves();
    CControl::OnValueChanged(by_user);
    CDocOb::Notify(NC_PROGRAM, 0);
}

void Ctl_WaveShape::SetValueText(int32_t patch, const std::string& text) {
    CControl::SetValueText(patch, text);
    UpdateCurves();
}

void Ctl_WaveShape::SetProgram(int32_t program) {
    CControl::SetProgram(program);
    UpdateCurves();
}

void Ctl_WaveShape::ParseText() { ReadPoints(GetValueText(-1), points_); }

void Ctl_WaveShape::remember_current_program() { current_program_.store(GetCurrentPatch()); }

void Ctl_WaveShape::UpdateCurves() {
    remember_current_program();
    const auto render = [this](const std::string& text, float* table) { RenderText(text, table); };
    // An empty text is heard as the default (it becomes that text when its
    // program is current).
    for (int32_t p = 0; p < curves_.programs(); ++p) {
        const std::string text = GetValueText(p);
        curves_.publish(p, text.empty() ? std::string(DefaultText()) : text, render);
    }
}

void Ctl_WaveShape::RenderText(const std::string& text, float* table) {
    point_array points{};
    ReadPoints(text.empty() ? std::string(DefaultText()) : text, points);
    RenderPoints(points, table);
}

void Ctl_WaveShape::FillTable(float* table, int32_t program) {
    if (program < 0 || program >= curves_.programs()) program = program < 0 ? current_program_.load() : 0;
    curves_.copy(program, table, &last_filled_);
}

// ---- drawing and dragging -------------------------------------------------------------

void Ctl_WaveShape::DrawScales(CDC& dc, int32_t w, int32_t h, double factor, SkinInfo* skin) {
    display::line(dc, 0, h / 2, w, h / 2, display::kGrid);
    display::line(dc, w / 2, 0, w / 2, h, display::kGrid);
    display::line(dc, 0, h, w, 0, display::kGrid);
    for (int v = -10; v <= 10; v += 2) {
        const auto c = static_cast<int32_t>(v * (h / 2 * factor) * 0.1);
        const int32_t l = v % 10 == 0 ? 4 : 2;
        display::line(dc, w / 2 - l, h / 2 + c, w / 2 + l, h / 2 + c, display::kGrid);
        display::line(dc, w / 2 + c, h / 2 + l, w / 2 + c, h / 2 - l, display::kGrid);
    }
    ScopedSkinFont font(skin, dc, "tty", display::kAlignLeftTop);
    const int32_t half = display::char_height(dc) / 2;
    for (int u : {-5, -3, 1, 3, 5})
        dc.TextAt(w / 2 + 4, static_cast<int32_t>(h / 2 - half - u * (h / 2 * factor) * 0.2), display::format("%2.0f", u));
    dc.SetTextAlign(display::kAlignCentreTop);
    for (int u : {-4, -2, 0, 2, 4})
        dc.TextAt(static_cast<int32_t>(w / 2 + u * (w / 2 * factor) * 0.2), h / 2 + 4, display::format("%2.0f", u));
    font.Restore();
}

void Ctl_WaveShape::Paint(CWnd* window, CDC& dc) {
    const display::area a = display::begin_paint(window, dc, {kDisplay, kDisplay});
    DrawScales(dc, a.w, a.h, 1.0, a.skin);
    KvPoint path[kPoints];
    for (int i = 0; i < kPoints; ++i) {
        const wave_point& p = points_[static_cast<size_t>(kPoints - 1 - i)];
        path[i] = {p.x, p.y};
    }
    dc.Polyline(path, kPoints, display::kTrace, 1);
    for (const wave_point& p : points_) {
        const KvPoint square[5] = {{p.x - 3, p.y - 3}, {p.x + 3, p.y - 3}, {p.x + 3, p.y + 3}, {p.x - 3, p.y + 3}, {p.x - 3, p.y - 3}};
        dc.Polyline(square, 5, display::kTrace, 1);
    }
    if (dragged_ >= 0) {
        const wave_point& p = points_[static_cast<size_t>(dragged_)];
        char text[64];
        std::snprintf(text, sizeof text, "%3.1f,%3.1f", p.x * 0.1 - 5.0, 5.0 - p.y * 0.1);
        ScopedSkinFont font(a.skin, dc, "tty", display::kAlignLeftTop);
        dc.TextAt(0, 0, text);
        font.Restore();
    }
}

void Ctl_WaveShape::LButtonDown(CWnd* window, uint32_t, int32_t x, int32_t y) {
    dragged_ = -1;
    for (int i = kPoints - 1; i >= 0; --i) {
        const wave_point& p = points_[static_cast<size_t>(i)];
        if (x >= p.x - 3 && x < p.x + 3 && y >= p.y - 3 && y < p.y + 3) {
            dragged_ = i;
            reference_ = {x, y};
            break;
        }
    }
    if (auto* visual = dynamic_cast<CVisualOb*>(window)) visual->SetSelected(true);
}

void Ctl_WaveShape::MouseMove(CWnd*, uint32_t, int32_t x, int32_t y) {
    if (dragged_ < 0) return;
    const auto i = static_cast<size_t>(dragged_);
    int32_t lo = i == 0 ? 0 : points_[i - 1].x + 1;
    int32_t hi = i + 1 == points_.size() ? kDisplay : points_[i + 1].x - 1;
    if (i == 0) hi = 0;
    if (i + 1 == points_.size()) lo = kDisplay;
    wave_point& p = points_[i];
    p.x = std::min(std::max(p.x + (x - reference_.x), lo), hi);
    p.y = std::min(std::max(p.y + (y - reference_.y), 0), kDisplay);
    reference_ = {p.x, p.y};
    NotifyRepaint();
    write_back_points();
}

void Ctl_WaveShape::LButtonUp(CWnd*, uint32_t, int32_t, int32_t) {
    if (dragged_ < 0) return;
    NotifyRepaint();
    dragged_ = -1;
    write_back_points();
}

void Ctl_WaveShape::write_back_points() { SetValueText(-1, PointsText(points_)); }

// ---- Ctl_WaveShape2 ------------------------------------------------------------------

Ctl_WaveShape2::Ctl_WaveShape2(Module_Info* type) : Ctl_WaveShape(type) {
    SetAllPatchesText("");
    OnValueChanged(false);
}

void Ctl_WaveShape2::Serialize(CArchive& ar) { Ctl_SelfDrawing::Serialize(ar); }

void Ctl_WaveShape2::OnValueChanged(bool by_user) {
    if (GetValueText(-1).empty()) {
        SetValueText(-1, kDefaultFormula);
        return;
    }
    CDocOb::Notify(NC_PROGRAM, 0);
    UpdateCurves();
    CControl::OnValueChanged(by_user);
}

double Ctl_WaveShape2::Evaluate(const std::string& formula, double x) {
    evaluator_.set_variable("x", x);
    double result = 0.0;
    evaluator_.evaluate(formula.substr(0, kMaxFormulaLength), result);
    return result;
}

void Ctl_WaveShape2::RenderText(const std::string& text, float* table) {
    const std::string formula = text.empty() ? std::string(kDefaultFormula) : text;
    for (int k = 0; k <= 512; ++k) table[k] = static_cast<float>(Evaluate(formula, (k / 512.0 - 0.5) * 10.0) * 0.1);
    table[513] = table[512];
}

CVisualOb* Ctl_WaveShape2::CreateView(int32_t view_kind) {
    CVisualOb* view = Ctl_WaveShape::CreateView(view_kind);
    if (view) view->SetFlags(VF_THICK_BORDER, true);
    return view;
}

void Ctl_WaveShape2::DecorateView(CVisualOb& group) {
    Ctl_WaveShape::DecorateView(group);
    auto* edit = new CMyEdit(DT_TEXT);
    edit->SetParameter(this);
    group.AddOwnedChild(edit);
}

void Ctl_WaveShape2::Paint(CWnd* window, CDC& dc) {
    const display::area a = display::begin_paint(window, dc, {kDisplay, kDisplay});
    DrawScales(dc, a.w, a.h, 0.95, a.skin);
    const std::string formula = GetValueText(-1);
    std::vector<KvPoint> graph(static_cast<size_t>(std::max(a.w, 0)));
    for (int32_t i = 0; i < a.w; ++i) {
        const double x = (i - a.w / 2) * 10.0 / (a.w * 0.95);
        const double y = a.h / 2 - Evaluate(formula, x) * (a.h * 0.475) * 0.2 + 0.5;
        graph[static_cast<size_t>(i)] = {i, std::isfinite(y) ? static_cast<int32_t>(std::clamp(y, -1.0e6, 1.0e6)) : a.h / 2};
    }
    if (graph.size() > 1) dc.Polyline(graph.data(), static_cast<int>(graph.size()), display::kTrace, 1);
}
