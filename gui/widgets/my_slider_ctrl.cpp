/*
 * Translates between a parameter's normalised value and the thumb of a vertical track bar. Track
 * bar positions grow downwards, so both conversions count from the far end. OnValueChanged moves
 * the thumb, and OnChildNotify reads it back after a scroll and sets the parameter.
 */
#include "gui/widgets/my_slider_ctrl.h"

#include "gui/widgets/widget_window.h"
#include "platform/control_messages.h"

CMySliderCtrl::CMySliderCtrl() { SetFlags(VF_CENTRE, true); }

CMySliderCtrl::~CMySliderCtrl() { Close(); }

// The 0.5 rounds to the nearest position: 0.333 gives 66.7 + 0.5 = 67.2, so 67.
int32_t CMySliderCtrl::position_for(float normalised) { return static_cast<int32_t>(100.0f - 100.0f * normalised + 0.5f); }

// Position 67 of 100 gives 33 * 0.01 = 0.33.
float CMySliderCtrl::value_for(int32_t position, int32_t range_max) {
    return static_cast<float>(range_max - position) * 0.01f;
}

void CMySliderCtrl::OnValueChanged() {
    generic_parameter* p = GetParameter();
    if (!p || !IsWindow()) return;
    position_ = position_for(p->get_normalised());
    Send(ctl::TBM_SETPOS, 1, position_);
}

void CMySliderCtrl::OnUserScrolled(int32_t position) {
    position_ = position;
    if (generic_parameter* p = GetParameter()) p->set_normalised(value_for(position));
}

void CMySliderCtrl::Open() {
    const uint32_t style = KV_WS_CHILD | KV_WS_VISIBLE | KV_WS_CLIPSIBLINGS | ctl::TBS_VERT | ctl::TBS_AUTOTICKS;
    if (create_widget_window(*this, *this, ctl::kTrackBarClass, style, 33)) {
        Send(ctl::TBM_SETTICFREQ, 10);
        Send(ctl::TBM_SETRANGE, 1, ctl::make_lparam(0, 100));
        // Comes after the range, since a track bar holds its position within the range it has at
        // that moment.
        OnValueChanged();
    }
    CVisualOb::Open();
}

bool CMySliderCtrl::OnChildNotify(uint32_t message, uintptr_t, intptr_t, intptr_t& result) {
    if (message != KV_WM_VSCROLL) return false;
    // Asked from the control, because the scroll message carries a position only while the thumb
    // is dragged.
    position_ = static_cast<int32_t>(Send(ctl::TBM_GETPOS));
    if (generic_parameter* p = GetParameter())
        p->set_normalised(value_for(position_, static_cast<int32_t>(Send(ctl::TBM_GETRANGEMAX))));
    result = 0;
    return true;
}

intptr_t CMySliderCtrl::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message == ctl::WM_SETFOCUS) {
        const intptr_t r = CWnd::WindowProc(message, wparam, lparam);
        if (GetParent()) GetParent()->OnChildActivated(this);
        return r;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}
