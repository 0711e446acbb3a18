#pragma once
// The documents of "WaveShaper" (a transfer curve through 11 breakpoints)
// and "WaveShaper2" (a curve given by a formula in x, input volts, giving
// output volts). The curve is the control's value text, one per program:
//   points:  (-5.0,-5.0)(-4.0,-4.0)...(5.0,5.0)     (input, output volts)
//   formula: 5 * sin(x/PI)
// Every program's text is rendered on the GUI thread, whenever it changes,
// into an immutable curve; FillTable, which the engine unit calls on the
// audio thread for the program it plays, only copies that curve into the
// engine's shared table (nothing is parsed or evaluated there, and no text
// the GUI thread rewrites is read).
//
// Points are kept inside the display: x and y 0..100, x non-decreasing,
// the end points at x 0 and 100; so a curve never writes outside its
// table, whatever the text.
//
// On the panel (100 x 100) the points are drawn over the volt scales and
// dragged with the mouse, the sound following every move; the formula's
// graph is drawn column by column and the formula typed into an edit box
// below it. The wave shaper engine unit attaches the shared curve table in
// CreateEngineObject and calls FillTable on messages 1 and 2 and on its
// program changes.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "document/evaluator.h"
#include "modules/dsp/ug_wave_shaper.h"
#include "panels/self_drawing.h"
#include "panels/wave_curves.h"

struct wave_point {
    int32_t x;  // display pixels, 0..100 from the left (input)
    int32_t y;  // 0..100 from the top (output)
    bool operator==(const wave_point&) const = default;
};

class SkinInfo;

class Ctl_WaveShape : public Ctl_SelfDrawing, public wave_shaper_curve_source {
    KV_DECLARE_SERIAL(Ctl_WaveShape)
public:
    static constexpr int kPoints = 11;
    static constexpr const char* kDefaultPoints =
        "(-5.0,-5.0)(-4.0,-4.0)(-3.0,-3.0)(-2.0,-2.0)(-1.0,-1.0)(0.0,0.0)(1.0,1.0)(2.0,2.0)(3.0,3.0)(4.0,4.0)"
        "(5.0,5.0)";
    using point_array = std::array<wave_point, kPoints>;

    explicit Ctl_WaveShape(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_WaveShape(type); }

    // The control part, then the current program's points; every
    // program's curve.
    void Serialize(CArchive& ar) override;
    void AfterLoad() override;
    // The unit gets its shared curve table, every program's curve is
    // brought up to date, then message (2, current program) to the unit and
    // its voice clones.
    ug_base* CreateEngineObject() override;
    // Message (1, current program): the unit fills its table again.
    void SendValueToEngine() override;
    // The unit reads the immutable curves instead.
    std::unique_ptr<control_value_table> MakeValueTable() override { return nullptr; }
    // An empty text becomes the default; otherwise the points are read,
    // the change announced and the display repainted.
    void OnValueChanged(bool by_user) override;
    void SetValueText(int32_t patch, const std::string& text) override;
    using CControl::SetValueText;
    void SetProgram(int32_t program) override;

    // Audio thread: the curve of `program` (-1: the current one) into
    // `table` (kWaveCurveSize floats), unless it is the one written there
    // last.
    virtual void FillTable(float* table, int32_t program);
    void write_curve(float* table, int32_t program) override { FillTable(table, program); }

    // The current program's points.
    void ParseText();
    const point_array& points() const { return points_; }
    // The text of the points ("(%3.1f,%3.1f)" each).
    static std::string PointsText(const point_array& points);
    // Reads points from a text into `points` (points not in the text keep
    // theirs) and limits them to the display.
    static void ReadPoints(const std::string& text, point_array& points);
    // The curve through the points (kWaveCurveSize entries).
    static void RenderPoints(const point_array& points, float* table);

    // The volt axes, the identity diagonal, ticks and labels; `factor` is
    // the part of the half width that 5 V spans.
    static void DrawScales(CDC& dc, int32_t w, int32_t h, double factor, SkinInfo* skin);
    void Paint(CWnd* window, CDC& dc) override;
    // A press on a point's square starts dragging it; a move drags it
    // between its neighbours (the end points only up and down) and writes
    // the points back; the release writes them back once more.
    void LButtonDown(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void MouseMove(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void LButtonUp(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    int dragged_point() const { return dragged_; }

    // Brings every program's curve up to date with its text.
    void UpdateCurves();
    const wave_curve_set& curves() const { return curves_; }

protected:
    // The curve of one text (an empty text renders the default).
    virtual void RenderText(const std::string& text, float* table);
    virtual const char* DefaultText() const { return kDefaultPoints; }
    void remember_current_program();

private:
    void write_back_points();

    point_array points_{};
    int dragged_ = -1;
    KvPoint reference_{};
    wave_curve_set curves_;
    std::atomic<int32_t> current_program_{0};
    uint64_t last_filled_ = 0;  // audio thread
};

class Ctl_WaveShape2 : public Ctl_WaveShape {
    KV_DECLARE_SERIAL(Ctl_WaveShape2)
public:
    static constexpr const char* kDefaultFormula = "5 * sin(x/PI)";
    static constexpr size_t kMaxFormulaLength = 199;

    explicit Ctl_WaveShape2(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_WaveShape2(type); }

    // The control part only.
    void Serialize(CArchive& ar) override;
    void OnValueChanged(bool by_user) override;

    // The formula (cut to 199 characters) at x volts; on an error the
    // partial value the evaluator leaves.
    double Evaluate(const std::string& formula, double x);

    // The module box with a thick border; on the panel an edit box for the
    // formula below the graph.
    CVisualOb* CreateView(int32_t view_kind) override;
    void DecorateView(CVisualOb& group) override;
    // The formula's graph; the display takes no mouse input.
    void Paint(CWnd* window, CDC& dc) override;
    void LButtonDown(CWnd*, uint32_t, int32_t, int32_t) override {}
    void MouseMove(CWnd*, uint32_t, int32_t, int32_t) override {}
    void LButtonUp(CWnd*, uint32_t, int32_t, int32_t) override {}

protected:
    void RenderText(const std::string& text, float* table) override;
    const char* DefaultText() const override { return kDefaultFormula; }

private:
    Evaluator evaluator_;
};
