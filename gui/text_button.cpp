/*
 * Turns mouse and space-bar presses into a parameter value and a mapper value. Both inputs go
 * through the same press() and release() pair, which write the parameter first and then the
 * mapper; either may be absent. The button owns the mapper and registers itself as the mapper's
 * control from construction until the destructor clears it.
 */
#include "gui/text_button.h"

#include "gui/visual_state.h"
#include "gui/widgets/control_mapper.h"

namespace {
constexpr uint32_t kSpace = 0x20;
}

CMyTextButton::CMyTextButton(const std::string& text, const KvRect& rect, uint32_t colour_on, uint32_t colour_off,
                             control_mapper_bmc* mapper)
    : CMyTextLabel(text, rect, false), colour_on_(colour_on), colour_off_(colour_off), mapper_(mapper) {
    SetFlags(VF_HIT_CHILDREN_MENU_UP, false);
    if (mapper_) mapper_->set_control(this);
}

CMyTextButton::~CMyTextButton() {
    Close();
    // mapper_ is destroyed after this body, so its link to the button is cleared while both still
    // exist.
    if (mapper_) mapper_->set_control(nullptr);
}

void CMyTextButton::OnValueChanged() {
    generic_parameter* p = GetParameter();
    // Exactly 0.5 counts as off, here as in press().
    if (p) SetTextColor(p->get_normalised() > 0.5f ? colour_on_ : colour_off_);
}

void CMyTextButton::OnCommand(int32_t id, int32_t, int32_t) {
    if (mapper_) mapper_->OnCommand(GetViewId(), id);
}

void CMyTextButton::press() {
    if (generic_parameter* p = GetParameter()) {
        // A latched button toggles; an unlatched one is pressed.
        const float v = latched_ && p->get_normalised() > 0.5f ? 0.0f : 1.0f;
        p->set_normalised(v);
    }
    if (mapper_) mapper_->SetValue(1.0f);
}

void CMyTextButton::release() {
    if (latched_) return;
    if (generic_parameter* p = GetParameter()) p->set_normalised(0.0f);
    if (mapper_) mapper_->SetValue(0.0f);
}

void CMyTextButton::HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) {
    if (HasFlag(VF_INPUT_DISABLED)) return;
    // Captured before the press so that the button-up arrives here even if the pointer has left
    // the button.
    SetCapture();
    press();
    MouseDownCommon(flags, x, y);
}

void CMyTextButton::HandleLButtonUp(uint32_t flags, int32_t x, int32_t y) {
    ReleaseVisualCapture();
    release();
}

void CMyTextButton::HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (key == kSpace) {
        press();
        return;
    }
    CMyTextLabel::HandleKeyDown(key, repeat, flags);
}

void CMyTextButton::HandleKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (key == kSpace) {
        release();
        return;
    }
    CMyTextLabel::HandleKeyUp(key, repeat, flags);
}
