#pragma once
// "Control Group": skinned panel controls that move and select together.
// The group owns its members; on the panel they sit in one control_group
// visual. A group with a target selects through it.
#include <memory>
#include <vector>

#include "panels/control_ob.h"

class control_group_ob : public control_ob_base {
    KV_DECLARE_SERIAL(control_group_ob)
public:
    explicit control_group_ob(Module_Info* type = nullptr) : control_ob_base(type) {}
    static CDocOb* Create(Module_Info* type) { return new control_group_ob(type); }
    // Code 16 with itself to the parent, then the members go in order.
    ~control_group_ob() override;

    // The base part, then member references up to a null one.
    void Serialize(CArchive& ar) override;
    void AfterLoad() override;

    void AddPanelVisuals(CVisualOb& group) override;
    void DecorateView(CVisualOb& group) override { AddPanelVisuals(group); }
    void SetSelected(bool selected, bool exclusive) override;
    void SetParent(CDocOb* container) override;

    void AddMember(std::unique_ptr<control_ob_base> member);
    const std::vector<std::unique_ptr<control_ob_base>>& members() const { return members_; }

private:
    std::vector<std::unique_ptr<control_ob_base>> members_;
};
