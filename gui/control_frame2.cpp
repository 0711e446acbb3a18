/*
 * Wraps a visual that the module supplies and keeps the frame exactly as large as that visual
 * prefers. Opening or measuring asks the module for it, and a size change is applied here before
 * the parent hears of it.
 */
#include "gui/control_frame2.h"

#include "document/doc_ob.h"

control_frame2::control_frame2(CDocOb* module) : CPaintObject(module) {
    SetFlags(VF_AUTO_SIZE | VF_HIT_CHILDREN | VF_OWNED, true);
}

control_frame2::~control_frame2() {
    Close();
    delete_owned_children();
}

void control_frame2::ask_for_child() {
    // While there is no child, each call asks the module again; once there is one, this returns at
    // once.
    if (child_ || !GetDocOb()) return;
    GetDocOb()->AddPanelVisuals(*this);
    if (child_) child_->SetRect(GetClientRect());
}

void control_frame2::Open() {
    listen_to_document();
    ask_for_child();
    // Fits the frame to its child before the base class opens it.
    OnChildResized(child_);
    CPaintObject::Open();
}

KvSize control_frame2::GetPreferredSize() {
    ask_for_child();
    return child_ ? child_->GetPreferredSize() : KvSize{20, 20};
}

void control_frame2::SetRect(const KvRect& rect) {
    CPaintObject::SetRect(rect);
    if (child_) child_->SetRect(rect.AtOrigin());
}

void control_frame2::OnChildResized(CVisualOb*) {
    const KvRect r = GetRect();
    const KvSize s = GetPreferredSize();
    const KvRect n{r.left, r.top, r.left + s.cx, r.top + s.cy};
    // An unchanged rectangle stops here, so the parent is not told for nothing.
    if (n == r) return;
    SetRect(n);
    if (GetParent()) GetParent()->OnChildResized(this);
}

void control_frame2::Notify(Notifier* source, int32_t code, intptr_t arg) {
    if (code == NC_SELECTION) return;
    if (code == 50) {
        // This code goes to the child alone and skips the base class handling.
        if (child_) child_->Notify(source, code, arg);
        return;
    }
    CPaintObject::Notify(source, code, arg);
}
