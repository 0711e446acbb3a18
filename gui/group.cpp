#include "gui/group.h"

#include <algorithm>

#include "platform/dc.h"
#include "platform/keyboard.h"

CVisualOb* it_visual_ob_group::RemoveCurrent() {
    CVisualOb* v = it_visual_ob_list::RemoveCurrent();
    if (v) group_.RemoveCell(v);
    return v;
}

bool focus_tab_child(CVisualOb& container) {
    CVisualOb* lowest = nullptr;
    CVisualOb* highest = nullptr;
    std::unique_ptr<it_visual_ob> it(container.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) {
        CVisualOb* c = it->Current();
        const int32_t t = c->tab_index();
        if (t < 0) continue;
        if (!lowest || t < lowest->tab_index()) lowest = c;
        if (!highest || t > highest->tab_index()) highest = c;
    }
    if (!lowest) return false;
    (shift_key_down() ? highest : lowest)->SetFocus();
    return true;
}

CGroup::CGroup() { SetFlags(VF_AUTO_SIZE | VF_HIT_CHILDREN_MENU_UP, true); }

CGroup::~CGroup() {
    Close();
    delete_owned_children();
    cells_.clear();
}

void CGroup::AddChildAt(CVisualOb* child, int32_t row, int32_t column) {
    if (!child) return;
    AddChild(child, false);
    child->SetFlags(VF_AUTO_DETACH, false);
    cells_.push_back({child, std::max(row, 0), std::max(column, 0)});
    highest_row_ = std::max(highest_row_, std::max(row, 0));
}

void CGroup::SetSpacing(int32_t column_gap, int32_t row_gap) {
    column_gap_ = column_gap;
    row_gap_ = row_gap;
}

void CGroup::RemoveCell(CVisualOb* visual) {
    auto it = std::find_if(cells_.begin(), cells_.end(), [&](const group_item& g) { return g.visual == visual; });
    if (it != cells_.end()) cells_.erase(it);
}

void CGroup::SetFocus() {
    if (!focus_tab_child(*this)) take_paint_focus(*this);
}

KvSize CGroup::GetPreferredSize() {
    column_widths_.clear();
    row_heights_.clear();
    for (const group_item& g : cells_) {
        const KvSize s = g.visual->GetPreferredSize();
        if (static_cast<size_t>(g.row) >= row_heights_.size()) row_heights_.resize(static_cast<size_t>(g.row) + 1, 0);
        if (static_cast<size_t>(g.column) >= column_widths_.size())
            column_widths_.resize(static_cast<size_t>(g.column) + 1, 0);
        int32_t& h = row_heights_[static_cast<size_t>(g.row)];
        int32_t& w = column_widths_[static_cast<size_t>(g.column)];
        h = std::max(h, s.cy);
        w = std::max(w, s.cx);
    }
    KvSize total{};
    for (int32_t w : column_widths_) total.cx += w + column_gap_;
    for (int32_t h : row_heights_) total.cy += h + row_gap_;
    return total;
}

void CGroup::SetRect(const KvRect& rect) {
    const KvRect current = GetRect();
    if (rect.Width() == current.Width() && rect.Height() == current.Height()) {
        CPaintObject::SetRect(rect);
        return;
    }
    KvRect r = rect;
    const KvSize preferred = GetPreferredSize();
    int fill_column = -1, fill_row = -1;
    for (const group_item& g : cells_) {
        if (g.visual->HasFlag(VF_FILL_WIDTH)) fill_column = g.column;
        if (g.visual->HasFlag(VF_FILL_HEIGHT)) fill_row = g.row;
    }
    const int32_t extra_w = r.Width() - preferred.cx;
    if (extra_w < 0)
        r.right = r.left + preferred.cx;
    else if (fill_column >= 0)
        column_widths_[static_cast<size_t>(fill_column)] += extra_w;
    const int32_t extra_h = r.Height() - preferred.cy;
    if (extra_h < 0)
        r.bottom = r.top + preferred.cy;
    else if (fill_row >= 0)
        row_heights_[static_cast<size_t>(fill_row)] += extra_h;
    CPaintObject::SetRect(r);

    for (const group_item& g : cells_) {
        int32_t x = 0, y = 0;
        for (int32_t c = 0; c < g.column; ++c) x += column_widths_[static_cast<size_t>(c)] + column_gap_;
        for (int32_t k = 0; k < g.row; ++k) y += row_heights_[static_cast<size_t>(k)] + row_gap_;
        const int32_t column_w = column_widths_[static_cast<size_t>(g.column)];
        const int32_t row_h = row_heights_[static_cast<size_t>(g.row)];
        const KvSize s = g.visual->GetPreferredSize();
        int32_t w = s.cx, h = s.cy, dx = 0, dy = 0;
        if (g.visual->HasFlag(VF_FILL_WIDTH))
            w = column_w;
        else if (g.visual->HasFlag(VF_CENTRE))
            dx = (column_w - s.cx) / 2;
        if (g.visual->HasFlag(VF_FILL_HEIGHT))
            h = row_h;
        else
            dy = (row_h - s.cy) / 2;
        g.visual->SetRect(rect_of(x + dx, y + dy, w, h));
    }
}

void CGroup::DrawSelf(CDC& dc) {
    if (!horizontal_lines_) return;
    const int32_t width = GetRect().Width();
    int32_t y = -(row_gap_ / 2);
    for (int32_t h : row_heights_) {
        y += h + row_gap_;
        const KvPoint line[] = {{0, y}, {width, y}};
        dc.Polyline(line, 2, 0xC8C8C8u, 1);
    }
}
