#pragma once
// The document of "Multistage Env": an envelope of breakpoints (time,
// level) with an optional sustain point, stored per program as a text of
// points "(time,level)", the sustain point marked by a leading "S":
//   (0.1,1.0)S(0.4,0.8)(1.0,0.0)
// It hands its engine units an immutable table of segments built from the
// points whenever the envelope is sent to the engine. The drawing editor
// (painting, mouse, keys, its edit strip and menu) comes with the panel
// framework.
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

class Ctl_Env_Edit : public Ctl_SelfDrawing {
    KV_DECLARE_SERIAL(Ctl_Env_Edit)
public:
    static constexpr const char* kDefaultText = "(0.1,1.0)S(0.4,0.8)(1.0,0.0)";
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
    std::shared_ptr<envelope_segment_tables> tables_ = std::make_shared<envelope_segment_tables>();
    std::vector<env_seg> points_;
    int selected_ = -1;
    int sustain_ = -1;
};
