/*
 * Loads a group's members, keeps their group and parent pointers in step with the group's own, and
 * gathers their panel views into one visual. Serialize only collects members; AfterLoad wires them
 * up, while AddMember wires a new one at once.
 */
#include "panels/control_group_ob.h"

#include "document/archive/archive.h"
#include "gui/group_loose.h"

KV_IMPLEMENT_SERIAL(control_group_ob, control_ob_base, 1, false)

control_group_ob::~control_group_ob() {
    // The parent is told while the members still exist; they are destroyed only afterwards.
    if (CDocOb* parent = GetParent()) parent->Notify(NC_CHILD_GONE, notify_arg(this));
    for (auto& m : members_) m.reset();
}

void control_group_ob::Serialize(CArchive& ar) {
    control_ob_base::Serialize(ar);
    // Members belong to the group; one that something else owns already
    // is not taken.
    while (CObject* object = ar.ReadSharedObjectOf<control_ob_base>()) {
        if (!ar.Claim(object)) continue;
        members_.emplace_back(static_cast<control_ob_base*>(object));
    }
}

void control_group_ob::AfterLoad() {
    control_ob_base::AfterLoad();
    for (auto& m : members_) {
        // The group pointer must be set before the member's AfterLoad: its Attach registers a
        // panel control only while that pointer is null.
        m->set_group(this);
        m->SetParent(GetParent());
        m->AfterLoad();
    }
}

void control_group_ob::AddPanelVisuals(CVisualOb& group) {
    auto* visual = new control_group(this);
    for (auto& m : members_)
        if (CVisualOb* v = m->CreateView(VIEW_PANEL)) visual->AddOwnedChild(v);
    group.AddOwnedChild(visual);
}

void control_group_ob::SetSelected(bool selected, bool exclusive) {
    // With a target, the group's own CDocOb selection is left alone and both flags go to the
    // target.
    if (CDocOb* target = GetTarget())
        target->SetSelected(selected, exclusive);
    else
        CDocOb::SetSelected(selected, exclusive);
}

void control_group_ob::SetParent(CDocOb* container) {
    control_ob_base::SetParent(container);
    for (auto& m : members_) m->SetParent(container);
}

void control_group_ob::AddMember(std::unique_ptr<control_ob_base> member) {
    member->set_group(this);
    member->SetParent(GetParent());
    members_.push_back(std::move(member));
}
