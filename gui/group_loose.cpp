#include "gui/group_loose.h"

#include <algorithm>
#include <vector>

#include "gui/group.h"

KvSize loose_extent(CVisualOb& container) {
    KvSize extent{};
    std::unique_ptr<it_visual_ob> it(container.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) {
        CVisualOb* c = it->Current();
        const KvRect r = c->GetRect();
        const KvSize s = c->GetPreferredSize();
        extent.cx = std::max(extent.cx, r.left + s.cx);
        extent.cy = std::max(extent.cy, r.top + s.cy);
    }
    return extent;
}

GroupLoose::GroupLoose() { SetFlags(VF_HIT_CHILDREN_MENU_UP, true); }

GroupLoose::~GroupLoose() {
    Close();
    delete_owned_children();
}

void GroupLoose::SetFocus() {
    if (!focus_tab_child(*this)) take_paint_focus(*this);
}

void GroupLoose::SetRect(const KvRect& rect) {
    CPaintObject::SetRect(rect);
    std::vector<CVisualOb*> children;
    for_each_child([&](CVisualOb* c) { children.push_back(c); });
    for (CVisualOb* c : children) {
        const KvRect r = c->GetRect();
        const KvSize s = c->GetPreferredSize();
        c->SetRect(rect_of(r.left, r.top, s.cx, s.cy));
    }
}

control_group::control_group(CDocOb* group_document) : CPaintObject(group_document) {
    SetFlags(VF_HIT_CHILDREN | VF_OWNED | VF_HIT_CHILDREN_MENU_UP, true);
}

control_group::~control_group() {
    Close();
    delete_owned_children();
}

void control_group::SetFocus() {
    if (!focus_tab_child(*this)) take_paint_focus(*this);
}
