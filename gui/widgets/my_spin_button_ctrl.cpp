/*
 * Steps a number with arrows. The up-down control writes its new position into the buddy edit, and
 * the scroll message that follows reaches OnChildNotify, which has the edit commit its text; this
 * class does not write the parameter itself. OnValueChanged goes the other way and moves the
 * control to the parameter's number.
 */
#include "gui/widgets/my_spin_button_ctrl.h"

#include <algorithm>

#include "common/enum_list.h"
#include "gui/widgets/my_edit.h"
#include "gui/widgets/widget_window.h"
#include "platform/control_messages.h"

CMySpinButtonCtrl::CMySpinButtonCtrl() = default;

CMySpinButtonCtrl::~CMySpinButtonCtrl() { Close(); }

CMySpinButtonCtrl::Range CMySpinButtonCtrl::range() {
    generic_parameter* p = GetParameter();
    return p ? Range{p->get_minimum(), p->get_maximum()} : Range{1, 128};
}

void CMySpinButtonCtrl::OnValueChanged() {
    generic_parameter* p = GetParameter();
    if (!p || !IsWindow()) return;
    Send(ctl::UDM_SETPOS32, 0, static_cast<int16_t>(enum_list_number(p->GetValueText())));
}

void CMySpinButtonCtrl::OnEnableChanged() {
    generic_parameter* p = GetParameter();
    // Without a parameter the arrows stay enabled and count in the fallback range.
    Enable(!p || p->IsValueEditable());
}

void CMySpinButtonCtrl::Open() {
    const uint32_t style = KV_WS_CHILD | KV_WS_VISIBLE | KV_WS_CLIPSIBLINGS | ctl::UDS_SETBUDDYINT | ctl::UDS_ARROWKEYS;
    if (create_widget_window(*this, *this, ctl::kUpDownClass, style, 1023)) {
        if (buddy_) {
            // The buddy has to be open first, as the control is tied to it by its window handle.
            if (!buddy_->IsOpen()) buddy_->Open();
            Send(ctl::UDM_SETBUDDY, reinterpret_cast<uintptr_t>(buddy_->GetSafeHwnd()));
        }
        OnEnableChanged();
        const Range r = range();
        // Must precede the position: an up-down control keeps its position within its range, and a
        // new one starts with 0 to 100 reversed.
        Send(ctl::UDM_SETRANGE32, static_cast<uintptr_t>(r.lower), r.upper);
        if (GetParameter())
            OnValueChanged();
        else
            Send(ctl::UDM_SETPOS32, 0, 1);
    }
    CVisualOb::Open();
    for_each_child([](CVisualOb* c) {
        if (!c->IsOpen()) c->Open();
    });
}

KvSize CMySpinButtonCtrl::GetPreferredSize() {
    const KvSize c = control_edit_char_size(*this);
    // At least 18 by 20 pixels, however small the font.
    return {std::max(c.cx, 18), std::max(c.cy, 20)};
}

bool CMySpinButtonCtrl::OnChildNotify(uint32_t message, uintptr_t, intptr_t, intptr_t& result) {
    if (message != KV_WM_VSCROLL) return false;
    if (buddy_) buddy_->CommitText();
    result = 0;
    return true;
}

intptr_t CMySpinButtonCtrl::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message == KV_WM_LBUTTONDOWN && GetParent()) GetParent()->OnChildActivated(this);
    return CWnd::WindowProc(message, wparam, lparam);
}
