/*
 * Ties a panel control to its target and turns a widget's features into pins. SetTarget and
 * AfterLoad go through Attach, which listens to the target and may register as its panel control;
 * Detach undoes both, and OnNotify drops the pointer when the target goes away. OnCreated makes a
 * temporary widget just to list its features and adds a pin for each. AddPanelVisuals makes a
 * fresh widget and binds its controls to those pins by feature number.
 */
#include "panels/control_ob.h"

#include <algorithm>
#include <memory>

#include "document/archive/archive.h"
#include "document/control_plugs.h"
#include "document/feature_relay.h"
#include "document/panel_object.h"
#include "document/pin_types.h"
#include "document/plug_feature.h"
#include "gui/control_frame2.h"
#include "gui/visual_ob.h"
#include "panels/control_group_ob.h"
#include "panels/control_widgets.h"

KV_IMPLEMENT_SERIAL(control_ob_base, CDocOb, 1, false)
KV_IMPLEMENT_SERIAL(control_ob, control_ob_base, 1, false)
KV_IMPLEMENT_SERIAL(control_ob_bitmap, control_ob, 1, false)
KV_IMPLEMENT_SERIAL(control_ob_bitmap_tinted, control_ob, 1, false)

// ---- control_ob_base ----------------------------------------------------------------------

control_ob_base::~control_ob_base() { Detach(); }

void control_ob_base::Serialize(CArchive& ar) {
    CUG::Serialize(ar);
    // A target met here first is held by the archive until its container
    // claims it; AfterLoad keeps it only when it is a sibling.
    target_ = dynamic_cast<CDocOb*>(ar.ReadSharedObject(nullptr));
    panel_rect_ = ar.ReadRect();
}

// Attaching waits until here because the stored target may still be dropped. A dropped one was
// never listened to, so it needs no Detach.
void control_ob_base::AfterLoad() {
    CUG::AfterLoad();
    if (target_) {
        const std::vector<CDocOb*> siblings = sibling_objects(*this);
        if (std::find(siblings.begin(), siblings.end(), target_) == siblings.end()) target_ = nullptr;
    }
    Attach();
}

KvRect control_ob_base::GetRect(int32_t view_kind) {
    return view_kind == VIEW_PANEL ? panel_rect_ : CUG::GetRect(view_kind);
}

void control_ob_base::SetRect(int32_t view_kind, const KvRect& rect) {
    // Setting the same rectangle again sends no NC_RECT from here, but the base call below runs in
    // either case.
    if (view_kind == VIEW_PANEL && rect != panel_rect_) {
        panel_rect_ = rect;
        Notify(NC_RECT, VIEW_PANEL);
    }
    CUG::SetRect(view_kind, rect);
}

CVisualOb* control_ob_base::CreateView(int32_t view_kind) {
    if (view_kind == VIEW_PANEL) return new control_frame2(this);
    return CUG::CreateView(view_kind);
}

// A control in a group still listens to its target but does not register as its panel control, so
// set_group has to come before this call.
void control_ob_base::Attach() {
    if (!target_) return;
    target_->AddListener(this);
    if (auto* plugs = dynamic_cast<CControlPlugs*>(target_); plugs && !group_) plugs->SetPanelControl(this);
}

// The group is not checked here, since a control may have joined one after it registered. The
// pointer itself stays set; SetTarget replaces it right after.
void control_ob_base::Detach() {
    if (!target_) return;
    target_->RemoveListener(this);
    if (auto* plugs = dynamic_cast<CControlPlugs*>(target_)) plugs->ClearPanelControl(this);
}

void control_ob_base::SetTarget(CDocOb* target) {
    if (target == target_) return;
    // Detach works on the old target, so it must run before the pointer changes. A null new target
    // is fine: Attach then does nothing.
    Detach();
    target_ = target;
    Attach();
    if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(this));
}

void control_ob_base::OnNotify(Notifier* source, int32_t code, intptr_t arg) {
    // The cast gives the address of the target's Notifier part, which is what the source pointer
    // holds; the two can differ from the CDocOb address.
    if (!target_ || source != static_cast<Notifier*>(target_)) return;
    if (code == NC_GOING_AWAY) {
        // The target is being destroyed: only its notifier part is left.
        source->RemoveListener(this);
        // Cleared directly rather than through Detach, whose dynamic_cast would need the part of
        // the target that is already gone. The destructor's Detach then finds null and returns.
        target_ = nullptr;
    } else if (code == NC_SELECTION && !group_) {
        SetSelected(arg != 0, false);
    }
}

// ---- control_ob -----------------------------------------------------------------------------

control_ob::~control_ob() {
    // Runs before the base destructor, so the control is still attached to its target while the
    // parent handles this.
    if (CDocOb* parent = GetParent()) parent->Notify(NC_CHILD_GONE, notify_arg(this));
}

void control_ob::Serialize(CArchive& ar) {
    control_ob_base::Serialize(ar);
    // The end mark counts only in the first place of a triple: 5, -1, 7, -1 reads as one triple
    // and then the end.
    while (ar.ReadInt() != -1) {
        ar.ReadInt();
        ar.ReadInt();
    }
}

void control_ob::OnCreated() {
    CUG::OnCreated();
    // This widget only answers questions and is deleted on return. For a kind without a widget it
    // is null, the cast gives null too, and no pins are made.
    std::unique_ptr<CVisualOb> widget(control_widget_create(GetWidgetKind()));
    auto* features = dynamic_cast<has_features*>(widget.get());
    if (!features) return;
    feature_info info;
    // Numbers are asked from 0 up to the first refusal, so a gap would end the list. The info is
    // emptied each turn so that a field one feature leaves unset does not carry over from the
    // last.
    for (int id = 0; features->DescribeFeature(id, info); ++id, info = {}) {
        auto* pin = new CPlugFeature3(this, id, "", info.name, DR_IN, info.datatype, (info.flags & 1) != 0, info.text);
        pin->CreateFeatureVariable();
        AddPlug(pin);
    }
}

void control_ob::AddPanelVisuals(CVisualOb& group) {
    CVisualOb* widget = control_widget_create(GetWidgetKind());
    if (!widget) return;
    if (auto* features = dynamic_cast<has_features*>(widget)) {
        for (CPlug2* p : pins()) {
            auto* pin = dynamic_cast<CPlugFeature3*>(p);
            feature_info info;
            // Pins of other types, pins without a variable of their own and numbers the widget
            // does not know are passed over; the widget is still shown.
            if (!pin || !pin->own_variable() || !features->DescribeFeature(pin->feature_number(), info)) continue;
            if (info.control) bind_control(*info.control, *pin->own_variable());
        }
    }
    group.AddOwnedChild(widget);
}

void control_ob::DecorateView(CVisualOb& group) {
    if (group.GetViewId() != VIEW_PANEL) CUG::DecorateView(group);
    AddPanelVisuals(group);
}

bool control_ob::DescribeFeature(int number, feature_info& info) {
    CPlugFeature3* pin = nullptr;
    // There is no early exit, so if two pins shared a number the last would be used. With no
    // match, info is left untouched.
    for (CPlug2* p : pins())
        if (auto* f = dynamic_cast<CPlugFeature3*>(p); f && f->feature_number() == number) pin = f;
    if (!pin) return false;
    info = {};
    if (pin->GetDirection() == DR_OUT) {
        // An output pin whose variable is not a float relay still counts as described, with
        // control left null.
        if (auto* relay = dynamic_cast<control_relay<float>*>(pin->own_variable())) info.control = &relay->link();
    } else
        info.feature = pin->own_variable();
    info.name = pin->GetName();
    info.datatype = pin->GetDatatype();
    info.text = pin->list_text();
    return true;
}
