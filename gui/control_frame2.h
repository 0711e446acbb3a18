#pragma once
// Hosts the panel visual of one skinned control module: the module puts its
// visual in (through AddChild) when the frame opens or is measured; the
// frame takes the child's preferred size, 20 x 20 while the module has made
// none.
#include "gui/paint_object.h"

class control_frame2 : public CPaintObject {
public:
    explicit control_frame2(CDocOb* module);
    ~control_frame2() override;

    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_single(child_); }
    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    void Open() override;
    KvSize GetPreferredSize() override;
    void SetRect(const KvRect& rect) override;
    void OnChildResized(CVisualOb* child) override;
    bool IsSelected() override { return false; }

    CVisualOb* child() const { return child_; }

private:
    void ask_for_child();

    CVisualOb* child_ = nullptr;
};
