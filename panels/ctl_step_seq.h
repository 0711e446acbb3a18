#pragma once
// The panel grid of a pattern sequencer: tempo, bar, mode, pattern, step
// count and the Clear and Copy buttons, then either the step fields of the
// selected step or the drum grid (row buttons and the selected row's step
// buttons). The widgets are the default controls of the document's field
// parameters; the grid is rebuilt each time it opens.
#include "gui/group.h"
#include "gui/widgets/control_mapper_menu.h"

class CPattSeq;

class ctl_step_seq : public CGroup, public pattern_commands {
public:
    ctl_step_seq(CPattSeq* sequencer, bool drum_layout);
    ~ctl_step_seq() override;

    void Open() override;
    CDocOb* GetDocOb() override;

    // ---- the buttons' commands
    void ClearPattern(int32_t argument) override;
    void CopyPatternDialog() override;

    bool drum_layout() const { return drum_layout_; }

private:
    void build();
    CVisualOb* widget(const char* parameter_name);
    void label(CGroup& group, const char* text, int32_t row, int32_t column);
    void place(CGroup& group, CVisualOb* visual, int32_t row, int32_t column, int32_t tab);
    void build_steps(CGroup& b);
    void build_drums(CGroup& b, CGroup& c);

    CPattSeq* sequencer_;
    bool drum_layout_;
};
