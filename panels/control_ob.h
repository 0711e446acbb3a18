#pragma once
// Skinned panel control documents: free-standing skinned widgets ("Image",
// "Tinted Image") and the groups that gather them ("Control Group"). They
// have no engine unit.
//
// control_ob_base keeps the panel rectangle, an optional target module
// whose going away and selection it follows, and the group that holds it.
// A control in no group whose target is a "Control Plugs" module is that
// module's panel control; it clears the registration only when it is its
// own. A stored target that is not a sibling in the patch is forgotten
// after loading.
//
// control_ob's pins mirror the features of the widget its kind makes: one
// feature pin per feature, made when the module is created; on the panel
// the widget's controls bind to the pins' feature variables.
#include <cstdint>

#include "document/cug.h"
#include "document/notifier.h"

class control_group_ob;

class control_ob_base : public CUG, public Notifiable {
    KV_DECLARE_SERIAL(control_ob_base)
public:
    explicit control_ob_base(Module_Info* type = nullptr) : CUG(type) {}
    // Detach.
    ~control_ob_base() override;

    // The module part, the target reference, the panel rectangle.
    void Serialize(CArchive& ar) override;
    void AfterLoad() override;

    // View 128 is the panel rectangle.
    KvRect GetRect(int32_t view_kind) override;
    void SetRect(int32_t view_kind, const KvRect& rect) override;
    // A frame around this object on the panel.
    CVisualOb* CreateView(int32_t view_kind) override;

    virtual CDocOb* GetTarget() { return target_; }
    void SetTarget(CDocOb* target);
    void Attach();
    void Detach();
    void OnNotify(Notifier* source, int32_t code, intptr_t arg) override;

    control_group_ob* group() const { return group_; }
    void set_group(control_group_ob* group) { group_ = group; }

private:
    KvRect panel_rect_{};
    CDocOb* target_ = nullptr;
    control_group_ob* group_ = nullptr;
};

class control_ob : public control_ob_base {
    KV_DECLARE_SERIAL(control_ob)
public:
    explicit control_ob(Module_Info* type = nullptr) : control_ob_base(type) {}
    // Code 16 with itself to the parent.
    ~control_ob() override;

    // The base part, then legacy triples up to -1 (read and dropped).
    void Serialize(CArchive& ar) override;
    // The widget kind (see control_widget_create); -1 none.
    virtual int32_t GetWidgetKind() { return -1; }

    // One feature pin per feature of the widget.
    void OnCreated() override;
    // The widget, its controls bound to the pins' feature variables.
    void AddPanelVisuals(CVisualOb& group) override;
    // No title on the panel.
    void DecorateView(CVisualOb& group) override;
    bool DescribeFeature(int number, feature_info& info) override;
};

class control_ob_bitmap : public control_ob {
    KV_DECLARE_SERIAL(control_ob_bitmap)
public:
    explicit control_ob_bitmap(Module_Info* type = nullptr) : control_ob(type) {}
    static CDocOb* Create(Module_Info* type) { return new control_ob_bitmap(type); }
    int32_t GetWidgetKind() override { return 0; }
};

class control_ob_bitmap_tinted : public control_ob {
    KV_DECLARE_SERIAL(control_ob_bitmap_tinted)
public:
    explicit control_ob_bitmap_tinted(Module_Info* type = nullptr) : control_ob(type) {}
    static CDocOb* Create(Module_Info* type) { return new control_ob_bitmap_tinted(type); }
    int32_t GetWidgetKind() override { return 2; }
};
