#pragma once
// The document of "Multistage Env": an envelope of breakpoints (time,
// level) with an optional sustain point, stored per program as a text of
// points "(time,level)", the sustain point marked by a leading "S":
//   (0.1,1.0)S(0.4,0.8)(1.0,0.0)
// It hands its engine units an immutable table of segments built from the
// points whenever the envelope is sent to the engine.
//
// On the panel the envelope is drawn over a time scale that zooms (the
// magnifier buttons, held) and scrolls (a drag on the ground); points are
// dragged with the mouse (the engine follows every move, the text is
// written at the release), moved by the arrow keys, chosen with Tab
// (Shift+Tab or Ctrl+Tab go back), and deleted, inserted or made the
// sustain point from the context menu. A
// strip below edits the selected point's index, duration and level. Every
// edit other than a drag's moves ends with the text written back, so what
// is heard is what is stored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/dsp/envelope_segments.h"
#include "panels/self_drawing.h"

// One breakpoint: level -1..1 (1.0 = 10 V), time in seconds from the start.
struct env_seg {
    float level;
    float time;
};

class generic_parameter;
class SkinInfo;

class Ctl_Env_Edit : public Ctl_SelfDrawing {
    KV_DECLARE_SERIAL(Ctl_Env_Edit)
public:
    enum : int32_t { CMD_DEL_SEGMENT = 34985, CMD_INS_SEGMENT = 34986, CMD_SUSTAIN_SEG = 34987 };
    enum drag_mode : int32_t { DRAG_NONE = 0, DRAG_ZOOM_OUT, DRAG_ZOOM_IN, DRAG_SCROLL_LEFT, DRAG_SCROLL_RIGHT };
    // The visible span is kept within these (seconds across the window).
    static constexpr float kMinSpan = 0.01f;
    static constexpr float kMaxSpan = 1000.0f;
    static constexpr float kLastTime = 999.0f;
    static constexpr const char* kDefaultText = "(0.1,1.0)S(0.4,0.8)(1.0,0.0)";
    // The library's bitmap of the zoom buttons (24 x 11: "+" left, "-" right).
    static constexpr int32_t kZoomBitmapId = 166;
    // Points beyond this many are not handed to the engine (its segment
    // indexes are 16-bit).
    static constexpr size_t kMaxTablePoints = 32000;

    // One text per program; program 0 gets the default envelope.
    explicit Ctl_Env_Edit(Module_Info* type = nullptr);

    // The control part, then the current program's text is parsed.
    void Serialize(CArchive& ar) override;
    // The module part's engine object (no recall message), then the
    // envelope's table.
    ug_base* CreateEngineObject() override;
    // An empty text becomes the default envelope; otherwise the text is
    // parsed, the change announced and the panel area repainted.
    void OnValueChanged(bool by_user) override;
    // With an engine object: a new table from the points is published and
    // message 7 tells the unit and its voice clones to take it.
    void SendValueToEngine() override;
    // A loaded value reaches the unit as every other one does: in a table.
    void RecallInEngine() override { SendValueToEngine(); }

    // ---- the panel
    // The module box with a thick border.
    CVisualOb* CreateView(int32_t view_kind) override;
    // Title, the drawing window, then the strip of the selected point.
    void DecorateView(CVisualOb& group) override;
    void OnCommand(int32_t command_id) override;
    // Repeats a held zoom or an edge scroll; true while one runs.
    bool OnIdleRefresh() override;
    KvSize GetSize() override { return {100, 50}; }
    void Paint(CWnd* window, CDC& dc) override;
    void LButtonDown(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void LButtonUp(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void MouseMove(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void KeyDown(CWnd* window, uint32_t key, uint32_t repeat, uint32_t flags) override;
    void FillContextMenu(CWnd* window, CMenu& menu, int32_t x, int32_t y) override;

    // Moves the selected point by dt seconds (between its neighbours, the
    // last at most to 999 s) and by -dlevel (within -1..1; the last point
    // stays at 0).
    void MovePoint(float dt, float dlevel);
    // Value changed on "Cur Segment", "Segment Rate" and "Segment Level".
    void NotifySegmentFields();
    // The first point whose 7 x 7 square around it holds (x, y) in a window
    // of that size; -1 for none.
    int HitTest(int32_t x, int32_t y, KvSize window) const;
    // Where point i is drawn (pixels per second, middle line, height).
    KvPoint point_at(size_t i, double pps, double mid, int32_t height) const;
    // The text of the points ("(%f,%f)" each, "S" before the sustain point).
    std::string PointsText() const;

    // "Cur Segment", "Segment Rate", "Segment Level".
    int32_t GetCurSegment();
    void SetCurSegment(int32_t index);
    float GetSegmentRate();
    void SetSegmentRate(float seconds);
    float GetSegmentLevel();
    void SetSegmentLevel(float volts);

    float visible_span() const { return span_; }
    float offset() const { return offset_; }
    int32_t drag_mode() const { return drag_mode_; }
    void set_view(float span, float offset);

    // Rebuilds the points from the current program's text. Parsing stops at
    // the first point that is not "(" time "," level ")" in that order;
    // numbers that are not finite read as 0.
    void ParseText();
    // The table of the present points: one entry per point (rate from the
    // previous point, which for the first is time 0, level 0), then
    // {0, 10, end}.
    std::vector<envelope_segment> BuildSegmentTable() const;

    const std::vector<env_seg>& points() const { return points_; }
    // Indexes into points(), -1 for none.
    int selected_point() const { return selected_; }
    int sustain_point() const { return sustain_; }
    const std::shared_ptr<envelope_segment_tables>& segment_tables() const { return tables_; }

private:
    void select(int index);
    // The text of the points becomes the current program's value (parsed,
    // announced, sent to the engine, repainted).
    void write_back();
    void zoom(float factor);
    void draw_scales(CDC& dc, int32_t w, int32_t h, SkinInfo* skin);

    float span_ = 3.0f;
    float offset_ = 0.0f;
    int32_t drag_mode_ = DRAG_NONE;
    KvPoint last_{};
    bool dragging_ = false;
    float edge_step_ = 0.0f;
    generic_parameter* fields_[3] = {};
    std::shared_ptr<envelope_segment_tables> tables_ = std::make_shared<envelope_segment_tables>();
    std::vector<env_seg> points_;
    int selected_ = -1;
    int sustain_ = -1;
};
