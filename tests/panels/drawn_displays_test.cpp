// The drawn displays on the software surface: the scope's traces and
// axis, the analyser's grids and trace, the response curves, the wave
// shapers' points and graph and their drags, the envelope editor's
// drawing, mouse, keys and menu, GenProg's views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/module_registry.h"
#include "document/plug.h"
#include "gui/group.h"
#include "gui/owner_drawn.h"
#include "gui/visual_state.h"
#include "gui/widgets/my_edit.h"
#include "panels/analyser_documents.h"
#include "panels/envelope_editor.h"
#include "panels/genprog_document.h"
#include "panels/scope_document.h"
#include "panels/wave_shaper.h"
#include "platform/keyboard.h"
#include "platform/plugin_module.h"
#include "platform/system_colours.h"
#include "tools/writers/skin_writer.h"
#include "tests/gui/gui_fixtures.h"

namespace drawn_displays_test {

using namespace gui_test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kGreen = 0x00FF00;  // tile words 0x00RRGGBB
constexpr uint32_t kYellow = 0xFAFA00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrid = 0x006400;

template <class T>
std::unique_ptr<T> make(const char* type) {
    return std::unique_ptr<T>(dynamic_cast<T*>(GetModuleRegistry().CreateModule(type)));
}

int count_pixels(const SoftwareSurface& s, uint32_t word) {
    int n = 0;
    for (int32_t y = 0; y < s.height(); ++y)
        for (int32_t x = 0; x < s.width(); ++x) n += s.PixelAt(x, y) == word;
    return n;
}

// The rows of a column that hold the colour.
std::vector<int32_t> rows_of(const SoftwareSurface& s, int32_t x, uint32_t word) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < s.height(); ++y)
        if (s.PixelAt(x, y) == word) rows.push_back(y);
    return rows;
}

// Paints the document through a host window of that size.
struct Host {
    Host(Ctl_SelfDrawing& doc, KvSize size) {
        visual_state() = {};
        doc.DecorateView(group);
        window = doc.visuals().back();
        window->SetRect({0, 0, size.cx, size.cy});
    }
    ~Host() { group.Close(); }
    ListWnd group;
    CMyOwnerDrawn* window = nullptr;
};

void paint(Ctl_SelfDrawing& doc, TextSurface& s) {
    Host host(doc, {s.width(), s.height()});
    host.window->OnPaint(s);
}

std::vector<std::string> texts_of(const TextSurface& s) {
    std::vector<std::string> t;
    for (const auto& x : s.texts) t.push_back(x.text);
    return t;
}

}  // namespace

// ---- scope -----------------------------------------------------------------------------

// A sine on A crosses the middle in green; an unwired B draws nothing; 10 V
// is 0.465 h above the middle; the labels and the error text.
TEST(ScopeDisplay, TracesAxisAndLabels) {
    auto scope = make<Ctl_Scope>("Scope");
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->GetSize(), (KvSize{10, 10}));
    float* buffer = scope->capture_buffer();
    for (int k = 0; k < 102; ++k) buffer[k] = static_cast<float>(0.5 * std::sin(2 * kPi * k / 50.0));
    for (int k = 0; k < 102; ++k) buffer[104 + k] = 1.0f;
    scope->set_wired(true, false);
    TextSurface s(100, 100, 0x123456);
    paint(*scope, s);
    EXPECT_EQ(s.PixelAt(99, 99), 0u) << "black ground";
    EXPECT_EQ(s.PixelAt(0, 50), kGreen) << "the sine starts at the middle";
    EXPECT_EQ(s.PixelAt(25, 50), kGreen) << "and crosses it again";
    EXPECT_EQ(s.PixelAt(12, static_cast<int32_t>(50 - 46.511628 * 0.5 * std::sin(2 * kPi * 12 / 50.0))), kGreen);
    EXPECT_EQ(count_pixels(s, kYellow), 0) << "B is not wired";
    EXPECT_EQ(texts_of(s), (std::vector<std::string>{"-10", "-5", " 0", " 5", "10"}));
    EXPECT_EQ(s.PixelAt(0, 50 - 46), 0u);

    scope->set_wired(false, true);
    scope->set_state_error(true);
    TextSurface b(100, 100);
    paint(*scope, b);
    EXPECT_EQ(count_pixels(b, kGreen), 0);
    EXPECT_EQ(b.PixelAt(30, 3), kYellow) << "1.0 at 0.465 h above the middle";
    EXPECT_EQ(b.texts.back().text, "IN STATE ERR!");
}

// 40 pixels high: ticks every 4 V and labels; 25 high: no labels.
TEST(ScopeDisplay, TicksAndLabelsBySize) {
    auto scope = make<Ctl_Scope>("Scope");
    TextSurface s(100, 40);
    paint(*scope, s);
    std::vector<int32_t> tick_rows;
    for (int32_t y = 0; y < 40; ++y)
        if (s.PixelAt(48, y) == kGrid) tick_rows.push_back(y);
    const double scale = 40 * 0.46511628;
    std::vector<int32_t> want;
    for (int v = -10; v <= 10; v += 4) want.push_back(static_cast<int32_t>(v * scale * 0.1 + 20));
    want.insert(want.begin() + 3, 20);  // the horizontal axis
    EXPECT_EQ(tick_rows, want);
    EXPECT_EQ(s.texts.size(), 5u);
    TextSurface small(100, 25);
    paint(*scope, small);
    EXPECT_TRUE(small.texts.empty());
}

// Samples no signal should hold still draw inside the window's band: a NaN
// on the middle line, infinities and huge values clamped (each converted
// to a pixel without leaving the int range).
TEST(ScopeDisplay, HostileSamplesAreDrawnClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float sample;
        int32_t row;  // a row the trace crosses next to column 50
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 50},
        {inf, 0},
        {-inf, 99},
        {1e30f, 0},
        {-1e30f, 99},
        {std::numeric_limits<float>::max(), 0},
        {-std::numeric_limits<float>::max(), 99},
        {std::numeric_limits<float>::denorm_min(), 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        auto scope = make<Ctl_Scope>("Scope");
        float* buffer = scope->capture_buffer();
        for (int k = 0; k < 102; ++k) buffer[k] = 0.0f;
        buffer[50] = c.sample;
        scope->set_wired(true, false);
        TextSurface s(100, 100);
        paint(*scope, s);
        EXPECT_TRUE(s.PixelAt(49, c.row) == kGreen || s.PixelAt(50, c.row) == kGreen || s.PixelAt(51, c.row) == kGreen);
        EXPECT_EQ(s.PixelAt(20, 50), kGreen) << "the rest of the trace";
    }
}

// ---- analyser and response ---------------------------------------------------------------

// Before the first analysis only the grids show; +5 dB is the top row and
// -70 dB the bottom one; the labels walk down from 20k and each fits left
// of the one before.
TEST(AnalyserDisplay, GridTraceAndLabels) {
    auto an = make<Ctl_FreqAn>("Freq Analyser");
    ASSERT_TRUE(an);
    EXPECT_EQ(an->GetSize(), (KvSize{128, 50}));
    TextSurface s(128, 50);
    paint(*an, s);
    EXPECT_EQ(count_pixels(s, kGreen), 0) << "the trace lies below the window";
    const std::vector<std::string> texts = texts_of(s);
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4), (std::vector<std::string>{"0", "-20", "-40", "-60"}));
    EXPECT_EQ(texts[4], "20k");
    for (size_t i = 5; i < s.texts.size(); ++i) EXPECT_LT(s.texts[i].x, s.texts[i - 1].x) << texts[i];

    float* bands = an->band_buffer();
    for (int k = 0; k < ug_freq_anal::kBands; ++k) bands[k] = k < 264 ? 5.0f : -70.0f;
    TextSurface t(128, 50);
    paint(*an, t);
    EXPECT_EQ(t.PixelAt(30, 0), kGreen);
    EXPECT_EQ(t.PixelAt(100, 49), 0u) << "-70 dB is row 50 at 50 pixels, just below";
    EXPECT_EQ(t.PixelAt(100, 49 - 1), 0u);
    EXPECT_EQ(rows_of(t, 100, kGreen), (std::vector<int32_t>{}));
}

// Linear scale: without an engine the rate is 44100 Hz, so the grid starts
// at 20 kHz at x = 0.907 w.
TEST(AnalyserDisplay, LinearGridAt44100) {
    auto an = make<Ctl_FreqAn>("Freq Analyser");
    an->FindPlug("Frequency Scale")->SetValueText("0");
    TextSurface s(128, 50);
    paint(*an, s);
    ASSERT_GE(s.texts.size(), 5u);
    EXPECT_EQ(s.texts[4].text, "20k");
    const int32_t x = static_cast<int32_t>(128 * 20000.0 * 2 / 44100);
    EXPECT_EQ(x, 116);
    EXPECT_EQ(s.PixelAt(x, 49), 0x005000u) << "the 20 kHz line";
}

TEST(ResponseDisplay, AxesOnly) {
    Ctl_FreqResp r;
    TextSurface s(100, 100);
    r.Paint(nullptr, s);
    EXPECT_EQ(s.PixelAt(10, 50), kGrid);
    EXPECT_EQ(s.PixelAt(50, 10), kGrid);
    EXPECT_EQ(count_pixels(s, kGreen), 0) << "flat curves lie on the bottom edge, row 100";
}

// ---- wave shapers ------------------------------------------------------------------------------

// The identity drawn in green over the diagonal, a square at every point.
TEST(WaveShaperDisplay, PaintsThePoints) {
    auto ws = std::make_unique<Ctl_WaveShape>();
    TextSurface s(100, 100);
    ws->Paint(nullptr, s);
    EXPECT_EQ(s.PixelAt(25, 75), kGreen);
    EXPECT_EQ(s.PixelAt(47, 47), kGreen) << "square around (50, 50)";
    EXPECT_EQ(s.PixelAt(53, 53), kGreen);
    EXPECT_EQ(texts_of(s), (std::vector<std::string>{"-5", "-3", " 1", " 3", " 5", "-4", "-2", " 0", " 2", " 4"}));
}

// Dragging: the end points only up and down, inner points stop a pixel
// before their neighbours, the top edge holds; the text follows each move.
TEST(WaveShaperDisplay, DraggingPoints) {
    auto ws = std::make_unique<Ctl_WaveShape>();
    ws->LButtonDown(nullptr, 0, 0, 100);
    ASSERT_EQ(ws->dragged_point(), 0);
    ws->MouseMove(nullptr, 0, 30, 90);
    EXPECT_EQ(ws->points()[0], (wave_point{0, 90}));
    EXPECT_EQ(ws->GetValueText(0).substr(0, 11), "(-5.0,-4.0)") << "written at the move";
    ws->LButtonUp(nullptr, 0, 30, 90);
    EXPECT_EQ(ws->dragged_point(), -1);

    ws->LButtonDown(nullptr, 0, 51, 49);
    ASSERT_EQ(ws->dragged_point(), 5);
    ws->MouseMove(nullptr, 0, 10, 49);
    EXPECT_EQ(ws->points()[5].x, 41) << "a pixel right of point 4";
    ws->MouseMove(nullptr, 0, 90, 49);
    EXPECT_EQ(ws->points()[5].x, 59) << "a pixel left of point 6";
    ws->MouseMove(nullptr, 0, 59, -40);
    EXPECT_EQ(ws->points()[5].y, 0);
    TextSurface s(100, 100);
    ws->Paint(nullptr, s);
    EXPECT_EQ(s.texts.back().text, "0.9,5.0") << "the dragged point's volts";
    ws->LButtonUp(nullptr, 0, 59, 0);
    EXPECT_NE(ws->GetValueText(0).find("(0.9,5.0)"), std::string::npos);
    ws->LButtonDown(nullptr, 0, 20, 20);
    EXPECT_EQ(ws->dragged_point(), -1) << "no point there";
}

// The formula's graph: 5 * sin(x/PI) through the middle, the edit box bound
// to the control, clicks ignored.
TEST(WaveShaperDisplay, FormulaGraphAndEdit) {
    visual_state() = {};
    auto ws = std::make_unique<Ctl_WaveShape2>();
    TextSurface s(100, 100);
    ws->Paint(nullptr, s);
    EXPECT_EQ(s.PixelAt(50, 50), kGreen);
    const double x = (80 - 50) * 10.0 / 95.0;
    EXPECT_EQ(s.PixelAt(80, static_cast<int32_t>(50 - 5 * std::sin(x / kPi) * 47.5 * 0.2 + 0.5)), kGreen);
    const std::string before = ws->GetValueText(0);
    ws->LButtonDown(nullptr, 0, 50, 50);
    ws->MouseMove(nullptr, 0, 60, 10);
    ws->LButtonUp(nullptr, 0, 60, 10);
    EXPECT_EQ(ws->GetValueText(0), before);

    gui_test::ListWnd group;
    ws->DecorateView(group);
    CMyEdit* edit = nullptr;
    for (CVisualOb* v : group.children)
        if (auto* e = dynamic_cast<CMyEdit*>(v)) edit = e;
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->GetParameter(), static_cast<generic_parameter*>(ws.get()));
}

// ---- envelope editor ---------------------------------------------------------------------------

namespace {

std::unique_ptr<Ctl_Env_Edit> envelope() {
    auto env = make<Ctl_Env_Edit>("Multistage Env");
    EXPECT_TRUE(env);
    return env;
}

generic_parameter* field(Ctl_Env_Edit& env, const std::string& name) {
    for (const auto& p : env.extra_parameters())
        if (p->GetName() == name) return p.get();
    return nullptr;
}

}  // namespace

namespace {
// The library's bitmap resource 166, as a stand-in library holds it.
class ZoomBitmapModule : public PluginModule {
public:
    explicit ZoomBitmapModule(const std::vector<uint32_t>& picture) {
        const std::vector<uint8_t> file = encode_bmp(24, 11, picture);
        dib.assign(file.begin() + 14, file.end());  // a bitmap resource has no file header
        set_plugin_module(this);
    }
    ~ZoomBitmapModule() override { set_plugin_module(nullptr); }
    std::string FilePath() override { return {}; }
    std::optional<std::vector<uint8_t>> ResourceBytes(int id, const std::string& type) override {
        if (id != Ctl_Env_Edit::kZoomBitmapId || type != kBitmapResourceType) return std::nullopt;
        return dib;
    }
    std::string StringResource(int) override { return {}; }
    std::optional<std::vector<uint8_t>> LibraryResourceBytes(const std::string&, int, const std::string&) override {
        return std::nullopt;
    }
    std::vector<uint8_t> dib;
};

uint32_t button_colour(int index) { return swap_red_blue(system_colour(index)); }
}  // namespace

// The default envelope in a 100 x 50 window over 3 s: the segment to the
// selected first point in white, the others green, the sustain mark above
// its point, the zoom buttons at the top right.
TEST(EnvelopeDisplay, PaintsTheEnvelope) {
    ZoomBitmapModule library(std::vector<uint32_t>(24 * 11, 0xC0C0C0));
    auto env = envelope();
    EXPECT_EQ(env->GetSize(), (KvSize{100, 50}));
    TextSurface s(100, 50);
    env->Paint(nullptr, s);
    EXPECT_EQ(s.PixelAt(6, 3), kWhite) << "the square of point 0 at (3, 0)";
    EXPECT_EQ(s.PixelAt(16, 5), kGreen) << "the square of point 1 at (13, 5)";
    EXPECT_EQ(s.PixelAt(36, 25), kGreen) << "the square of point 2 at (33, 25)";
    EXPECT_EQ(s.PixelAt(13, 5 + 5 + 3), kGreen) << "the S below its point near the top edge";
    EXPECT_EQ(s.PixelAt(85, 2), button_colour(KV_COLOR_BTNFACE)) << "zoom buttons";
    EXPECT_EQ(s.PixelAt(50, 10), kGrid) << "the vertical axis";
}

// The zoom buttons are the library's bitmap 166, copied to (w - 25, 1) of
// the 100 x 50 window with its black, greys and white in the system's
// button colours; other colours stay. Without the bitmap nothing is drawn
// there. (Natively the bitmap comes from the installed library's resource
// bytes; on Windows from the program's own resources.)
TEST(EnvelopeDisplay, ZoomButtonsFromTheLibrarysBitmap) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows maps the program's own bitmap (envelope_window_test)";
#endif
    std::vector<uint32_t> picture(24 * 11, 0xC0C0C0);
    picture[0] = 0x000000;
    picture[1] = 0x808080;
    picture[2] = 0xFFFFFF;
    picture[3] = 0x123456;
    picture[24 * 11 - 1] = 0x000000;
    auto env = envelope();
    {
        ZoomBitmapModule library(picture);
        TextSurface s(100, 50);
        env->Paint(nullptr, s);
        EXPECT_EQ(s.PixelAt(75, 1), button_colour(KV_COLOR_BTNTEXT));
        EXPECT_EQ(s.PixelAt(76, 1), button_colour(KV_COLOR_BTNSHADOW));
        EXPECT_EQ(s.PixelAt(77, 1), button_colour(KV_COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(s.PixelAt(78, 1), 0x123456u) << "not a button colour";
        EXPECT_EQ(s.PixelAt(79, 1), button_colour(KV_COLOR_BTNFACE));
        EXPECT_EQ(s.PixelAt(98, 11), button_colour(KV_COLOR_BTNTEXT)) << "the last pixel, 24 x 11";
        EXPECT_EQ(s.PixelAt(99, 11), 0u) << "right of the picture";
        EXPECT_EQ(s.PixelAt(98, 12), 0u) << "below the picture";
        EXPECT_EQ(s.PixelAt(74, 1), 0u) << "left of the picture";
        EXPECT_EQ(s.PixelAt(75, 0), 0u) << "above the picture";
    }
    TextSurface bare(100, 50);
    env->Paint(nullptr, bare);
    EXPECT_EQ(bare.PixelAt(79, 1), 0u) << "no bitmap: black ground";
}

// Stored points out of every range (a hand-edited or damaged patch; what
// is not a finite number reads as 0) paint and hit-test without leaving
// the int range: far points are clamped and never hit.
TEST(EnvelopeDisplay, HostilePointsPaintAndHitTestClamped) {
    const struct {
        const char* text;
        int32_t x, y;  // a pixel where point 0 is hit (-1: none is)
    } cases[] = {
        {"(nan,nan)(1.0,0.0)", 0, 25},
        {"(1e38,-1e38)(1.0,0.0)", -1, -1},
        {"(inf,-inf)(-inf,inf)", -1, -1},
        {"(-1e30,0.5)(nan,1e30)", -1, -1},
        {"(0.3,1e30)(0.5,nan)", 10, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto env = envelope();
        env->SetValueText(-1, c.text);
        ASSERT_EQ(env->points().size(), 2u);
        TextSurface s(100, 50);
        env->Paint(nullptr, s);
        if (c.x >= 0 && c.y >= 0) {
            EXPECT_EQ(env->HitTest(c.x, c.y, {100, 50}), 0);
        } else if (c.x < 0) {
            EXPECT_EQ(env->HitTest(50, 25, {100, 50}), -1);
        }
        for (int32_t x = -5; x <= 105; x += 11) env->HitTest(x, 12, {100, 50});
    }
}

// Labels every fifth tick: 0.01 s steps at 1000 pixels per second, 0.1 s at
// 100; a view scrolled far right starts at its first visible tick.
TEST(EnvelopeDisplay, TimeScale) {
    const struct {
        float span, offset;
        std::vector<std::string> labels;
    } cases[] = {
        {0.1f, 0.0f, {"0.00", "0.05"}},
        {1.0f, 0.0f, {"0.0", "0.5"}},
        {1.0f, -500.0f, {"500.0", "500.5"}},
    };
    for (const auto& c : cases) {
        auto env = envelope();
        env->set_view(c.span, c.offset);
        TextSurface s(100, 50);
        env->Paint(nullptr, s);
        std::vector<std::string> labels = texts_of(s);
        ASSERT_GE(labels.size(), 5u);
        labels.resize(std::min(labels.size() - 5, c.labels.size()));  // the first, not the volt labels
        EXPECT_EQ(labels, c.labels) << c.span << " " << c.offset;
    }
    auto env = envelope();
    TextSurface s(100, 50);
    env->Paint(nullptr, s);
    EXPECT_EQ((s.texts.end() - 5)->text, "-10.0");
}

// A drag of the sustain point moves it in time and level and writes the
// text only at the release; a press on the ground scrolls.
TEST(EnvelopeDisplay, DraggingAPoint) {
    auto env = envelope();
    env->LButtonDown(nullptr, 0, 13, 5);
    EXPECT_EQ(env->selected_point(), 1);
    env->MouseMove(nullptr, 0, 20, 10);
    EXPECT_NEAR(env->points()[1].time, 0.6f, 1e-6);
    EXPECT_NEAR(env->points()[1].level, 0.6f, 1e-6);
    EXPECT_EQ(env->GetValueText(0), Ctl_Env_Edit::kDefaultText) << "not yet written";
    env->MouseMove(nullptr, 0, 90, 10);
    EXPECT_FLOAT_EQ(env->points()[1].time, 1.0f) << "not past the next point";
    env->LButtonUp(nullptr, 0, 90, 10);
    EXPECT_EQ(env->GetValueText(0), "(0.100000,1.000000)S(1.000000,0.600000)(1.000000,0.000000)");

    auto scroll = envelope();
    scroll->LButtonDown(nullptr, 0, 60, 40);
    scroll->MouseMove(nullptr, 0, 90, 40);
    EXPECT_NEAR(scroll->offset(), 10 * 3.0f / 100, 1e-6) << "time 0 at most 10 pixels in";
    scroll->MouseMove(nullptr, 0, 0, 40);
    EXPECT_NEAR(scroll->offset(), 0.3f - 90 * 0.03f, 1e-5);
    scroll->LButtonUp(nullptr, 0, 0, 40);
    EXPECT_EQ(scroll->GetValueText(0), Ctl_Env_Edit::kDefaultText);
}

// The zoom buttons repeat at each idle call while held, within bounds.
TEST(EnvelopeDisplay, ZoomWhileHeld) {
    auto env = envelope();
    env->LButtonDown(nullptr, 0, 80, 5);
    EXPECT_NEAR(env->visible_span(), 3.0f * 0.9090909f, 1e-5);
    EXPECT_TRUE(env->OnIdleRefresh());
    EXPECT_NEAR(env->visible_span(), 3.0f * 0.9090909f * 0.9090909f, 1e-5);
    env->LButtonUp(nullptr, 0, 80, 5);
    EXPECT_FALSE(env->OnIdleRefresh());
    env->LButtonDown(nullptr, 0, 95, 5);
    for (int i = 0; i < 500; ++i) env->OnIdleRefresh();
    EXPECT_EQ(env->visible_span(), Ctl_Env_Edit::kMaxSpan);
    env->LButtonUp(nullptr, 0, 95, 5);
    env->LButtonDown(nullptr, 0, 80, 5);
    for (int i = 0; i < 500; ++i) env->OnIdleRefresh();
    EXPECT_EQ(env->visible_span(), Ctl_Env_Edit::kMinSpan);
    TextSurface s(100, 50);
    env->Paint(nullptr, s);
}

// Tab selects, the arrows move a pixel's worth and the text is written;
// auto-repeated presses are ignored.
TEST(EnvelopeDisplay, Keys) {
    auto env = envelope();
    env->KeyDown(nullptr, 0x09, 1, 0);
    EXPECT_EQ(env->selected_point(), 1);
    env->KeyDown(nullptr, 0x09, 1, 0x4000);
    EXPECT_EQ(env->selected_point(), 1);
    env->KeyDown(nullptr, 0x27, 1, 0);  // right: 3 s / 100 pixels
    EXPECT_NEAR(env->points()[1].time, 0.43f, 1e-6);
    env->KeyDown(nullptr, 0x26, 1, 0);  // up: 1 / 25 in level
    EXPECT_NEAR(env->points()[1].level, 0.84f, 1e-6);
    EXPECT_EQ(env->GetValueText(0), "(0.100000,1.000000)S(0.430000,0.840000)(1.000000,0.000000)");
    env->KeyDown(nullptr, 0x09, 1, 0);
    env->KeyDown(nullptr, 0x09, 1, 0);
    EXPECT_EQ(env->selected_point(), 2) << "no point after the last";
    env->KeyDown(nullptr, 0x26, 1, 0);
    EXPECT_EQ(env->points()[2].level, 0.0f) << "the last point stays at 0";
}

namespace {
bool key_held() { return true; }
}  // namespace

// Shift+Tab and Ctrl+Tab select the previous point, none before the first.
TEST(EnvelopeDisplay, ShiftOrControlTabGoesBack) {
    for (void (*hold)(bool (*)()) : {&set_shift_key_source, &set_control_key_source}) {
        auto env = envelope();
        env->KeyDown(nullptr, 0x09, 1, 0);
        env->KeyDown(nullptr, 0x09, 1, 0);
        ASSERT_EQ(env->selected_point(), 2);
        hold(&key_held);
        env->KeyDown(nullptr, 0x09, 1, 0);
        EXPECT_EQ(env->selected_point(), 1);
        env->KeyDown(nullptr, 0x09, 1, 0);
        env->KeyDown(nullptr, 0x09, 1, 0);
        EXPECT_EQ(env->selected_point(), 0) << "no point before the first";
        hold(nullptr);
    }
}

// The menu at a point and its three commands, each written back.
TEST(EnvelopeDisplay, SegmentMenu) {
    auto env = envelope();
    CMenu menu;
    env->FillContextMenu(nullptr, menu, 13, 5);
    ASSERT_EQ(menu.items().size(), 3u);
    EXPECT_EQ(menu.items()[0].text, "Del Segment");
    EXPECT_EQ(menu.items()[1].text, "Ins Segment");
    EXPECT_EQ(menu.items()[2].text, "Sustain Seg");
    EXPECT_TRUE(menu.items()[2].checked);
    CMenu last;
    env->FillContextMenu(nullptr, last, 33, 25);
    ASSERT_EQ(last.items().size(), 2u) << "the last point cannot be deleted";
    EXPECT_FALSE(last.items()[1].checked);
    CMenu none;
    env->FillContextMenu(nullptr, none, 60, 40);
    EXPECT_TRUE(none.items().empty());

    env->FillContextMenu(nullptr, menu, 13, 5);
    env->OnCommand(Ctl_Env_Edit::CMD_SUSTAIN_SEG);
    EXPECT_EQ(env->GetValueText(0), "(0.100000,1.000000)(0.400000,0.800000)(1.000000,0.000000)");
    env->OnCommand(Ctl_Env_Edit::CMD_INS_SEGMENT);
    EXPECT_EQ(env->GetValueText(0), "(0.100000,1.000000)(0.250000,0.900000)(0.400000,0.800000)(1.000000,0.000000)");
    EXPECT_EQ(env->selected_point(), 2);
    env->OnCommand(Ctl_Env_Edit::CMD_SUSTAIN_SEG);
    env->OnCommand(Ctl_Env_Edit::CMD_DEL_SEGMENT);
    EXPECT_EQ(env->GetValueText(0), "(0.100000,1.000000)(0.250000,0.900000)(1.000000,0.000000)");
    EXPECT_EQ(env->sustain_point(), -1);
    EXPECT_EQ(env->selected_point(), 2);
}

// The strip's fields: the selected point's index, duration and volts; a
// typed level within -1..1 and written back; the last point's level stays.
TEST(EnvelopeDisplay, SegmentFields) {
    auto env = envelope();
    generic_parameter* cur = field(*env, "Cur Segment");
    generic_parameter* rate = field(*env, "Segment Rate");
    generic_parameter* level = field(*env, "Segment Level");
    ASSERT_TRUE(cur && rate && level);
    cur->SetValueText("1");
    EXPECT_EQ(env->selected_point(), 1);
    EXPECT_NEAR(env->GetSegmentRate(), 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(env->GetSegmentLevel(), 8.0f);
    level->SetValueText("50");
    EXPECT_FLOAT_EQ(env->points()[1].level, 1.0f);
    EXPECT_EQ(env->GetValueText(0), "(0.100000,1.000000)S(0.400000,1.000000)(1.000000,0.000000)");
    rate->SetValueText("0.2");
    EXPECT_EQ(env->GetValueText(0), "(0.100000,1.000000)S(0.300000,1.000000)(1.000000,0.000000)");
    cur->SetValueText("2");
    level->SetValueText("5");
    EXPECT_EQ(env->points()[2].level, 0.0f);
    cur->SetValueText("7");
    EXPECT_EQ(env->selected_point(), 2) << "no such point";

    visual_state() = {};
    gui_test::ListWnd group;
    env->DecorateView(group);
    CGroup* strip = nullptr;
    for (CVisualOb* v : group.children)
        if (auto* g = dynamic_cast<CGroup*>(v)) strip = g;
    ASSERT_TRUE(strip);
    std::vector<generic_parameter*> bound;
    for (const auto& cell : strip->cells())
        if (auto* e = dynamic_cast<CMyEdit*>(cell.visual)) bound.push_back(e->GetParameter());
    EXPECT_EQ(bound, (std::vector<generic_parameter*>{cur, rate, level}));
}

// ---- GenProg --------------------------------------------------------------------------------------

// A new population: every square in colour entry 0 but the current one;
// a capture value of 1.0 in magenta; the labels.
TEST(GenProgDisplay, PopulationAndCaptures) {
    Ctl_GenProg gp;
    gp.SetupPopulation();
    gp.OnClick(100, 10);
    gp.OnClick(100, 10);
    gp.OnClick(100, 10);
    ASSERT_EQ(gp.display_mode(), Ctl_GenProg::DISPLAY_POPULATION);
    TextSurface s(128, 100);
    gp.Paint(nullptr, s);
    EXPECT_EQ(s.PixelAt(11, 11), 0x095AFFu) << "the current individual";
    EXPECT_EQ(s.PixelAt(15, 11), 0xB0021Du) << "colour entry 0";
    EXPECT_EQ(s.PixelAt(47, 47), 0xB0021Du) << "individual 99";
    EXPECT_EQ(s.PixelAt(11, 2), 0x6464FFu) << "the progress bar";
    EXPECT_EQ(s.PixelAt(10, 2), 0u) << "a gap every 10 pixels";
    EXPECT_EQ(texts_of(s), (std::vector<std::string>{"Progress", "<NEXT>", "<STOP>"}));

    gp.OnClick(100, 10);
    gp.current_frames()[2] = 1.0f;  // bands 0 to 2 share row 0
    TextSurface c(128, 100);
    gp.Paint(nullptr, c);
    EXPECT_EQ(c.PixelAt(1, 0), 0xFF00FFu);
    EXPECT_EQ(c.texts[0].text, "Current test");
    EXPECT_EQ(Ctl_GenProg::ScoreClass(-10000.0f), 0);
    EXPECT_EQ(Ctl_GenProg::ScoreClass(0.0f), 99);
    EXPECT_EQ(Ctl_GenProg::ScoreClass(-0.05f), 30);
    EXPECT_EQ(Ctl_GenProg::ScoreClass(-0.01f), 99);
}

}  // namespace drawn_displays_test
