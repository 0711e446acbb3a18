/*
 * Builds the box for a module: Open creates a row group, lets the module fill it, and then sizes
 * the box to the result. Children added later through AddChild become new bottom rows of that
 * group. Moves and selection changes are passed on to the pin labels among the rows, while the
 * arrow keys move the parent's selected children.
 */
#include "gui/ctl_wnd.h"

#include <memory>

#include "document/control.h"
#include "document/doc_ob.h"
#include "document/document_link.h"
#include "gui/group.h"
#include "gui/widgets/plug_wnd.h"
#include "platform/dc.h"
#include "platform/system_colours.h"

namespace {
// The arrow keys: left, up, right, down.
KvPoint arrow_step(uint32_t key) {
    switch (key) {
        case 0x25: return {-1, 0};
        case 0x26: return {0, -1};
        case 0x27: return {1, 0};
        case 0x28: return {0, 1};
        default: return {};
    }
}
}  // namespace

Ctl_Wnd::Ctl_Wnd(CDocOb* module) : CBorder(module) {
    SetFlags(VF_AUTO_SIZE | VF_HIT_CHILDREN | VF_TOOLTIP | VF_SELECTABLE | VF_OWNED, true);
}

Ctl_Wnd::~Ctl_Wnd() { Close(); }

// Null until Open has created the group; until then AddChild and tell_pin_labels do nothing.
CGroup* Ctl_Wnd::rows() const { return dynamic_cast<CGroup*>(child()); }

void Ctl_Wnd::AddChild(CVisualOb* child, bool) {
    CGroup* group = rows();
    if (!group || !child) return;
    group->AddChildAt(child, group->GetRowCount(), 0);
}

void Ctl_Wnd::Open() {
    listen_to_document();
    auto* group = new CGroup;
    group->SetSpacing(0, 0);
    group->SetFlags(VF_PARENT_TOOLTIP | VF_OWNED, true);
    // The qualified call bypasses this class's own AddChild, which would look for the group that
    // is just being put in. It has to come before DecorateView, whose additions need the group.
    CVisualOb::AddChild(group);
    CDocOb* module = GetDocOb();
    if (module) module->DecorateView(*this);
    const KvRect r = module ? module->GetRect(GetViewId()) : GetRect();
    // Measured after decorating, so the rows count.
    const KvSize p = GetPreferredSize();
    int32_t w = p.cx, h = p.cy;
    // A thick-bordered box may be larger than its contents. Contents of 60 x 30 in a module
    // rectangle of 100 x 20 give 100 x 30; without the flag the box stays 60 x 30.
    if (HasFlag(VF_THICK_BORDER)) {
        w = std::max(w, r.Width());
        h = std::max(h, r.Height());
    }
    SetRect({r.left, r.top, r.left + w, r.top + h});
    CPaintObject::Open();
}

void Ctl_Wnd::tell_pin_labels(int32_t code) {
    CGroup* group = rows();
    if (!group) return;
    // The iterator is allocated by the group and owned here, so it is freed when the loop is done.
    std::unique_ptr<it_visual_ob> it(group->CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next())
        if (auto* label = dynamic_cast<CPlugWnd*>(it->Current())) label->Notify(nullptr, code, 0);
}

void Ctl_Wnd::SetRect(const KvRect& rect) {
    CBorder::SetRect(rect);
    // The pins' wires follow the box.
    tell_pin_labels(CPlugWnd::kCodePosition);
}

void Ctl_Wnd::Notify(Notifier* source, int32_t code, intptr_t arg) {
    if (code == NC_NAME) return;
    // The labels hear of the selection first; the base class still handles it afterwards.
    if (code == NC_SELECTION) tell_pin_labels(CPlugWnd::kCodeWires);
    CBorder::Notify(source, code, arg);
}

std::string Ctl_Wnd::GetToolTipText() {
    auto* control = dynamic_cast<CControl*>(GetDocOb());
    if (!control) return {};
    const std::string hint = control->GetHint();
    // A hint "Gain" with the value text "0.5" reads "Gain : 0.5"; without a hint the value stands
    // alone.
    return hint + (hint.empty() ? "" : " : ") + control->ShownValueText(-999);
}

void Ctl_Wnd::HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    const KvPoint step = arrow_step(key);
    // A zero step means the key was not an arrow.
    if ((step.x != 0 || step.y != 0) && GetParent()) {
        DocumentLink* doc = GetDocument();
        ApplicationLink* app = doc ? doc->Application() : nullptr;
        const bool snap = app && app->GetSnap();
        // Snapping is off during the move so that it cannot affect a one-pixel step, and the
        // user's setting is put back right after.
        if (app) app->SetSnap(false);
        GetParent()->MoveSelectedChildren(step.x, step.y);
        if (app) app->SetSnap(snap);
    }
    // Arrow keys reach the base class as well.
    CBorder::HandleKeyDown(key, repeat, flags);
}

void Ctl_Wnd::DrawSelf(CDC& dc) {
    // Filled first, so the bevel lines are drawn on top.
    if (HasFlag(VF_BUTTON_FACE)) dc.FillSolidRect(GetClientRect(), system_colour(KV_COLOR_BTNFACE));
    CBorder::DrawSelf(dc);
}

void Ctl_Wnd::HandleLButtonDblClk(uint32_t, int32_t, int32_t) {
    if (CDocOb* module = GetDocOb()) module->OpenStructureWindow();
}
