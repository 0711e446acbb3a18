#pragma once
// Shows the controls of a container on its parent's panel: its children keep
// their own coordinates (their panel positions in the container) and the
// group shows them shifted so that the union of their rectangles starts at
// its own 0,0, resizing itself whenever a child moves, is added to the
// container or goes.
#include <vector>

#include "gui/group_loose.h"

class control_group_auto_size : public control_group {
public:
    control_group_auto_size();
    ~control_group_auto_size() override;

    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    KvPoint GetScrollOrigin() override { return origin_; }
    int32_t GetViewId() override { return 128; }
    void Paint(CDC& dc) override;
    void Invalidate(const KvRect& rect) override;
    KvSize GetPreferredSize() override;
    void AddChild(CVisualOb* child, bool at_front = false) override;

    // The container whose children this group shows; the group listens to it.
    void WatchContainer(Notifier* container);
    Notifier* watched() const { return watched_; }
    // Measures again and, when the size or the origin changed, tells the
    // parent and repaints.
    void Refit();

private:
    void listen(Notifier* n);
    void forget(Notifier* n);

    KvPoint origin_{};
    Notifier* watched_ = nullptr;
    std::vector<Notifier*> listened_;
};
