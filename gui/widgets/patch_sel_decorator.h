#pragma once
// The program strip above the panel of a module that keeps programs:
// previous and next program, the program name with the program list, the
// MIDI channel, the bank/instrument file menu and program copy. The items
// flow in lines 24 pixels high that wrap at the panel's width; the panel
// sits below them.
#include <vector>

#include "gui/group.h"

class CUG_with_patches;

class CPatchSelDecorator : public CPaintObject {
public:
    static constexpr int32_t kLineHeight = 24;

    explicit CPatchSelDecorator(CUG_with_patches& module);
    ~CPatchSelDecorator() override;

    // Adds the child (it stays linked when destroyed) in the cell: row 0
    // strip items, row 1 the decorated panel.
    void AddChildAt(CVisualOb* child, int32_t row, int32_t column);
    void SetSpacing(int32_t column_gap, int32_t row_gap);

    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children_); }
    void RemoveChild(CVisualOb* child) override;
    void SetFocus() override;
    void DrawSelf(CDC& dc) override;
    KvSize GetPreferredSize() override;
    void SetRect(const KvRect& rect) override;

    const std::vector<group_item>& cells() const { return cells_; }
    CVisualOb* panel() const;

private:
    // Places the strip items for the width (or only measures them);
    // returns the strip's bottom.
    int32_t flow(int32_t width, bool place);
    void add_item(CVisualOb* item);

    VisualList children_;
    std::vector<group_item> cells_;
    int32_t column_gap_ = 0;
    int32_t row_gap_ = 0;
    int32_t next_column_ = 0;
};
