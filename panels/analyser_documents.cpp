#include "panels/analyser_documents.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "document/pin_types.h"
#include "engine/display_buffer.h"
#include "document/plug.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/visual_ob.h"
#include "panels/display_drawing.h"
#include "platform/dc.h"

KV_IMPLEMENT_SERIAL(Ctl_FreqAn, Ctl_SelfDrawing, 1, false)
KV_IMPLEMENT_SERIAL(Ctl_FreqResp, Ctl_SelfDrawing, 1, false)

Ctl_FreqAn::Ctl_FreqAn(Module_Info* type) : Ctl_SelfDrawing(type) {
    SetDatatype(DT_ENUM);
    levels_.fill(-100.0f);
    bands_.fill(-100.0f);
}

ug_base* Ctl_FreqAn::CreateEngineObject() {
    ug_base* u = Ctl_SelfDrawing::CreateEngineObject();
    if (auto* a = dynamic_cast<ug_freq_anal*>(u)) a->set_buffers(levels_.data(), bands_.data());
    return u;
}

std::string Ctl_FreqAn::FormatFrequency(double hz) {
    char text[64];
    if (hz < 1000.0) {
        std::snprintf(text, sizeof text, "%.0f", hz);
        return text;
    }
    std::snprintf(text, sizeof text, "%.1f", hz / 1000.0);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s + "k";
}

bool Ctl_FreqAn::log_scale() {
    CPlug2* p = FindPlug("Frequency Scale");
    return !p || p->GetValueText() != "0";
}

ug_base* Ctl_FreqResp::CreateEngineObject() {
    ug_base* u = Ctl_SelfDrawing::CreateEngineObject();
    if (auto* r = dynamic_cast<UFreqResp*>(u)) r->set_buffer(response_.data());
    return u;
}

CVisualOb* Ctl_FreqAn::CreateView(int32_t view_kind) {
    CVisualOb* view = Ctl_SelfDrawing::CreateView(view_kind);
    if (view) view->SetFlags(VF_THICK_BORDER, true);
    return view;
}

namespace {
// The row of a level: +5 dB on the top row, -70 dB on the bottom one, kept
// within 0..1000.
int32_t level_row(float db, int32_t h) {
    const double y = (5.0 - db) * h / 75.0 + 0.5;
    if (!(y >= 1.0)) return 0;
    if (y > 999.0) return 1000;
    return static_cast<int32_t>(y);
}
}  // namespace

void Ctl_FreqAn::draw_frequency_grid(CDC& dc, int32_t w, int32_t h) {
    const uint32_t grid = display::rgb(0, 80, 0);
    int32_t limit = w + 100;
    const auto grid_line = [&](double f, int32_t x) {
        if (x >= limit) {
            display::line(dc, x, h, x, h - 8, grid);
            return;
        }
        const std::string label = FormatFrequency(f);
        const KvSize size = dc.GetTextExtent(label);
        const int32_t left = x - size.cx / 2;
        dc.TextAt(left, 0, label);
        display::line(dc, x, h, x, size.cy, grid);
        limit = left - size.cx;
    };
    if (log_scale()) {
        const auto x_of = [w](double f) { return static_cast<int32_t>((std::log2(f) - std::log2(10.0)) * w / 11.0 + 0.5); };
        for (int f = 20000; f >= 1000; f -= 1000) grid_line(f, x_of(f));
        for (int f = 900; f >= 100; f -= 100) grid_line(f, x_of(f));
        for (int f = 90; f >= 20; f -= 10) grid_line(f, x_of(f));
        return;
    }
    ug_base* unit = engine_object();
    const double rate = unit ? unit->sample_rate() : 44100.0;
    for (double f = std::floor(rate / 2.0 / 5000.0) * 5000.0; f > 10.0; f -= 1000.0)
        grid_line(f, static_cast<int32_t>(w * f * 2.0 / rate));
}

void Ctl_FreqAn::Paint(CWnd* window, CDC& dc) {
    const display::area a = display::begin_paint(window, dc, {kWidth, kHeight});
    const uint32_t grid = display::rgb(0, 80, 0);
    ScopedSkinFont font(a.skin, dc, "tty", display::kAlignLeftTop);
    for (int k = 0; k < 4; ++k) {
        const int32_t row = (5 * a.h + 20 * a.h * k) / 75;
        display::line(dc, 15, row, a.w, row, grid);
        dc.TextAt(5, row - 5, std::to_string(-20 * k));
    }
    draw_frequency_grid(dc, a.w, a.h);
    font.Restore();

    std::vector<KvPoint> trace;
    if (log_scale()) {
        trace.push_back({-100, a.h});
        for (int k = 0; k < ug_freq_anal::kBands; ++k)
            trace.push_back({k * a.w / ug_freq_anal::kBands, level_row(display_load(bands_[static_cast<size_t>(k)]), a.h)});
    } else {
        trace.push_back({-1, a.h});
        for (int k = 0; k < 512; ++k)
            trace.push_back({k * a.w / 512, level_row(display_load(levels_[static_cast<size_t>(k)]), a.h)});
    }
    dc.Polyline(trace.data(), static_cast<int>(trace.size()), display::kTrace, 1);
}

void Ctl_FreqResp::Paint(CWnd* window, CDC& dc) {
    const display::area a = display::begin_paint(window, dc, {100, 100});
    display::line(dc, 0, a.h / 2, a.w, a.h / 2, display::kGrid);
    display::line(dc, a.w / 2, 0, a.w / 2, a.h, display::kGrid);
    KvPoint curve[kPoints];
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < kPoints; ++j) curve[j] = {j, a.h - value(j, i)};
        dc.Polyline(curve, kPoints, display::kTrace, 1);
    }
}
