#pragma once
// A bevel frame around one child group: 1 pixel wide, 3 with flag 0x20, on
// the right and bottom of the child (which starts at 0,0). The frame is not
// drawn on the panel.
#include "gui/paint_object.h"

class CGroup;

class CBorder : public CPaintObject {
public:
    explicit CBorder(CDocOb* module = nullptr) : CPaintObject(module) {}
    ~CBorder() override;

    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_single(child_); }
    void SetRect(const KvRect& rect) override;
    KvSize GetPreferredSize() override;
    void DrawSelf(CDC& dc) override;

    int32_t BorderWidth() const { return HasFlag(VF_THICK_BORDER) ? 3 : 1; }
    CVisualOb* child() const { return child_; }

private:
    CVisualOb* child_ = nullptr;  // the child group
};
