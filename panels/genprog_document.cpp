#include "panels/genprog_document.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "document/generic_parameter.h"
#include "document/message_box.h"
#include "document/pin_types.h"
#include "engine/display_buffer.h"
#include "document/plug.h"
#include "gui/skins/scoped_skin_font.h"
#include "panels/display_drawing.h"
#include "platform/dc.h"

KV_IMPLEMENT_SERIAL(Ctl_GenProg, Ctl_SelfDrawing, 1, false)

namespace {
uint32_t rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 | static_cast<uint32_t>(b & 0xFF) << 16;
}
}  // namespace

Ctl_GenProg::Ctl_GenProg(Module_Info* type) : Ctl_SelfDrawing(type) {
    SetDatatype(DT_ENUM);
    for (int k = 0; k < 50; ++k) {
        colours_[static_cast<size_t>(k)] = rgb((8800 + 68 * k) / 50, (100 + 232 * k) / 50, (1450 - k) / 50);
        colours_[static_cast<size_t>(50 + k)] = rgb((12200 + 47 * k) / 50, (11700 + 21 * k) / 50, (1400 + 52 * k) / 50);
    }
}

ug_base* Ctl_GenProg::CreateEngineObject() {
    stop_request_ = 0;
    target_ = nullptr;
    CPlug2* clone = FindPlug("Clone");
    CPlug2* wired = clone ? clone->GetConnectedPlug() : nullptr;
    if (!wired) {
        show_message_box("GenProg needs a synth connected to 'Clone' input");
        return nullptr;
    }
    target_ = wired->owner();
    ug_base* u = Ctl_SelfDrawing::CreateEngineObject();
    if (!u) return nullptr;
    if (auto* g = dynamic_cast<ug_genprog*>(u)) g->set_frame_stores(current_.data(), reference_.data());
    evaluated_runs_ = 0;
    CPlug2* mode = FindPlug("Mode");
    if (!mode || mode->GetValueText() != "1") SetupPopulation();
    return u;
}

void Ctl_GenProg::SetupPopulation() {
    parameters_.clear();
    genes_.clear();
    if (target_) {
        std::unique_ptr<ParameterIterator> it(target_->IterateParameters());
        for (it->First(); !it->IsDone(); it->Next()) {
            generic_parameter* p = it->Current();
            if (!p || !p->IsPerProgram()) continue;
            std::unique_ptr<gp_array> g(p->NewGeneArray(population_));
            if (!g) continue;
            parameters_.push_back(p);
            genes_.push_back(std::move(g));
        }
    }
    ranking_.assign(static_cast<size_t>(population_), 0);
    for (int32_t i = 0; i < population_; ++i) ranking_[static_cast<size_t>(i)] = i;
    scores_.assign(static_cast<size_t>(population_), -10000.0f);
    for (const auto& g : genes_) g->randomise();
    evaluation_count_ = 0;
    current_individual_ = 0;
    for (const auto& g : genes_) g->apply_member(0);
}

float Ctl_GenProg::Error() const {
    double sum = 0.0;
    for (size_t i = 0; i < current_.size(); ++i) sum += std::fabs(current_[i] - reference_[i]);
    return static_cast<float>(sum * -0.0000390625);
}

void Ctl_GenProg::Evaluate() {
    if (scores_.empty()) return;
    scores_[static_cast<size_t>(current_individual_)] = Error();
    ++evaluation_count_;
    SelectNext();
    for (const auto& g : genes_) g->apply_member(current_individual_);
    SendToEngineClones(3, 0);
}

void Ctl_GenProg::SelectNext() {
    const int32_t row_count = rows();
    if (row_count <= 0 || scores_.empty()) return;
    cursor_column_ += 3;
    if (cursor_column_ > kColumns) {
        cursor_column_ = 0;
        cursor_row_ += 3;
        if (cursor_row_ > row_count) cursor_row_ = 0;
    }
    int32_t worst = 0, best = 0;
    float worst_score = 1.0f, best_score = -20000.0f;
    for (int j = 0; j < 3; ++j) {
        for (int r = 0; r < 3; ++r) {
            const int32_t i = (cursor_column_ + j) % kColumns + kColumns * ((cursor_row_ + r) % row_count);
            const float s = scores_[static_cast<size_t>(i)];
            if (s < worst_score) {
                worst_score = s;
                worst = i;
            }
            if (s > best_score) {
                best_score = s;
                best = i;
            }
        }
    }
    current_individual_ = worst;
    std::rand();
    std::rand();
    const int column_offset = std::rand() % 5;
    const int row_offset = std::rand() % 5;
    const int test = std::rand();
    const int32_t partner =
        (cursor_column_ + column_offset) % kColumns + kColumns * ((cursor_row_ + row_offset) % row_count);
    if ((test & 31) == 0) current_individual_ = best;
    for (const auto& g : genes_) g->breed(worst, best, partner);
}

void Ctl_GenProg::OnClick(int x, int y) {
    if (x <= 90)
        selected_band_ = y * 256 / 100;
    else if (y <= 90)
        display_mode_ = (display_mode_ + 1) % 4;
    else
        stop_request_ = 1;
    NotifyRepaint();
}

void Ctl_GenProg::Refresh() {
    auto* unit = dynamic_cast<ug_genprog*>(engine_object());
    CPlug2* mode = FindPlug("Mode");
    const bool program_mode = !mode || mode->GetValueText() != "1";
    if (unit && program_mode && !stop_request_ && unit->finished_runs() != evaluated_runs_) {
        evaluated_runs_ = unit->finished_runs();
        Evaluate();
    }
    NotifyRepaint();
}

// ---- the panel --------------------------------------------------------------------------

int Ctl_GenProg::ScoreClass(float score) {
    const double g = (std::log10(-static_cast<double>(score)) + 1.0) * -100.0;
    if (std::isnan(g) || g < 1.0) return 0;
    if (g > 98.0) return 99;
    return static_cast<int>(g);
}

namespace {
void set_pixel(CDC& dc, int32_t x, int32_t y, uint32_t colour) { dc.FillSolidRect({x, y, x + 1, y + 1}, colour); }

// A capture value as a colour level (kept within a range that converts).
int level_of(float value) { return static_cast<int>(std::clamp(static_cast<double>(value), -1.0e6, 1.0e6) * 255.0); }
}  // namespace

void Ctl_GenProg::paint_population(CDC& dc) {
    if (!scores_.empty()) {
        for (int32_t i = 0; i < population_ && i < static_cast<int32_t>(scores_.size()); ++i) {
            const int32_t x = 10 + 4 * (i % kColumns), y = 10 + 4 * (i / kColumns);
            const uint32_t c = i == current_individual_ ? display::rgb(9, 90, 255)
                                                        : colours_[static_cast<size_t>(ScoreClass(scores_[static_cast<size_t>(i)]))];
            dc.FillSolidRect({x, y, x + 4, y + 4}, c);
        }
    }
    const double p = (1.0 - progress_) * 128.0;
    int32_t x = 128;
    if (p < 128.0)
        for (; x >= 0 && x > p; --x) set_pixel(dc, x, 2, display::rgb(0, 0, 155));
    for (; x >= 0; --x)
        if (x % 10 != 0) set_pixel(dc, x, 2, display::rgb(100, 100, 255));
}

void Ctl_GenProg::paint_frames(CDC& dc) {
    const bool error = display_mode_ == DISPLAY_ERROR;
    const std::vector<float>& shown = display_mode_ == DISPLAY_REFERENCE ? reference_ : current_;
    constexpr int kBands = 256, kFrames = 100;
    KvPoint course[kFrames + 1];
    course[0] = {0, 100};
    for (int f = 0; f < kFrames; ++f) {
        const int32_t x = error ? 128 * f / 100 : f + 1;
        for (int b = 0; b < kBands; ++b) {
            const size_t at = static_cast<size_t>(f * kBands + b);
            uint32_t colour;
            if (error) {
                const int g = level_of(std::fabs(display_load(current_[at]) - display_load(reference_[at])));
                colour = display::rgb(g, g, 0);
            } else {
                const int g = level_of(display_load(shown[at]));
                colour = display::rgb(g, (255 - g) * g / 255, g * g / 255);
            }
            set_pixel(dc, x, 100 * b / 256, colour);
        }
        const size_t band = static_cast<size_t>(f * kBands + std::clamp(selected_band_, 0, kBands - 1));
        const double v = error ? 255.0 * std::fabs(display_load(current_[band]) - display_load(reference_[band]))
                               : 100.0 * display_load(shown[band]);
        course[f + 1] = {128 * f / 100, static_cast<int32_t>(100.0 - std::clamp(v, -1.0e6, 1.0e6))};
    }
    dc.Polyline(course, kFrames + 1, display::kWhite, 1);
}

void Ctl_GenProg::Paint(CWnd* window, CDC& dc) {
    const display::area a = display::begin_paint(window, dc, GetSize());
    if (display_mode_ == DISPLAY_POPULATION)
        paint_population(dc);
    else
        paint_frames(dc);
    static const char* const kLabels[] = {"Progress", "Current test", "Original", "Error"};
    ScopedSkinFont font(a.skin, dc, "tty", display::kAlignLeftTop);
    dc.TextAt(50, 2, kLabels[std::clamp(display_mode_, 0, 3)]);
    dc.TextAt(90, 10, "<NEXT>");
    dc.TextAt(90, 90, "<STOP>");
    font.Restore();
}
