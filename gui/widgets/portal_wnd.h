#pragma once
// The window of a "Sub Panel" onto the panel of a sibling container (or
// hosted plug-in) found by name: it hosts that panel, inset by 4 pixels,
// and lets it go when the target goes away, is renamed or changes.
#include "gui/paint_object.h"

class CPortal;

class CPortalWnd : public CPaintObject {
public:
    static constexpr int32_t kInset = 4;

    explicit CPortalWnd(CPortal* portal);
    ~CPortalWnd() override;

    CDocOb* GetDocOb() override;
    SkinInfo* GetSkin() override;
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_single(child_); }
    int32_t GetScrollMode();
    void Open() override;
    void Close() override;
    void SetRect(const KvRect& rect) override;
    void Notify(Notifier* source, int32_t code, intptr_t arg) override;

    CVisualOb* child() const { return child_; }
    CDocOb* target() const { return target_; }

private:
    void layout();
    void detach();
    void listen_to_target_parent(bool on);

    CVisualOb* child_ = nullptr;
    CPortal* portal_;
    CDocOb* target_ = nullptr;
    Notifier* target_parent_ = nullptr;
    bool listening_portal_ = false;
};
