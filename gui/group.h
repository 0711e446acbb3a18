#pragma once
// The grid layout container of generated panels: children are placed in
// cells (row, column); column widths and row heights follow the children's
// preferred sizes, with a gap after every column and row. A child with flag
// 0x10 fills its column's width, 0x800 its row's height, 0x4 is centred
// horizontally; extra width or height goes to the column (row) of the last
// cell whose child fills it. Transparent to the mouse where no child is.
#include <vector>

#include "gui/paint_object.h"

struct group_item {
    CVisualOb* visual = nullptr;
    int32_t row = 0;
    int32_t column = 0;
};

class CGroup;

// The group's child list; removing a child also removes its cell.
class it_visual_ob_group : public it_visual_ob_list {
public:
    it_visual_ob_group(VisualList& list, CGroup& group) : it_visual_ob_list(list), group_(group) {}
    CVisualOb* RemoveCurrent() override;

private:
    CGroup& group_;
};

class CGroup : public CPaintObject {
public:
    CGroup();
    ~CGroup() override;

    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_group(children_, *this); }
    void SetFocus() override;
    void SetRect(const KvRect& rect) override;
    KvSize GetPreferredSize() override;
    void DrawSelf(CDC& dc) override;

    // Adds the child at the tail (it stays linked when destroyed: flag 0x1000
    // is cleared) in the cell.
    void AddChildAt(CVisualOb* child, int32_t row, int32_t column);
    void SetSpacing(int32_t column_gap, int32_t row_gap);
    // The highest row used + 1.
    int32_t GetRowCount() const { return highest_row_ + 1; }
    void RemoveCell(CVisualOb* visual);
    void SetHorizontalLines(bool on) { horizontal_lines_ = on; }

    const std::vector<int32_t>& column_widths() const { return column_widths_; }
    const std::vector<int32_t>& row_heights() const { return row_heights_; }
    const std::vector<group_item>& cells() const { return cells_; }

private:
    VisualList children_;
    int32_t highest_row_ = -1;
    int32_t row_gap_ = 4;
    int32_t column_gap_ = 2;
    bool horizontal_lines_ = false;
    bool vertical_lines_ = false;
    std::vector<group_item> cells_;
    std::vector<int32_t> column_widths_;
    std::vector<int32_t> row_heights_;
};

// For containers that give the focus to a child: the child with the lowest
// tab index (the highest with Shift held) takes it. False when no child is
// a tab stop.
bool focus_tab_child(CVisualOb& container);
