#pragma once
// Containers that keep their children where the children put themselves
// and report the area they cover: GroupLoose sizes each child to its
// preferred size when it is laid out; control_group (the visual of a
// control group module) leaves them alone.
#include "gui/paint_object.h"

// The largest right and bottom edges of the children at their preferred
// sizes; 0 x 0 without children.
KvSize loose_extent(CVisualOb& container);

class GroupLoose : public CPaintObject {
public:
    GroupLoose();
    ~GroupLoose() override;
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children_); }
    void SetFocus() override;
    void SetRect(const KvRect& rect) override;
    KvSize GetPreferredSize() override { return loose_extent(*this); }

private:
    VisualList children_;
};

class control_group : public CPaintObject {
public:
    // On a control group module's document object.
    explicit control_group(CDocOb* group_document);
    ~control_group() override;
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children_); }
    void SetFocus() override;
    KvSize GetPreferredSize() override { return loose_extent(*this); }

private:
    VisualList children_;
};
