/*
 * Runs a push button whose presses and releases reach up to three receivers. WindowProc turns
 * mouse and space bar messages into Press and Release, and both go through set_all, which feeds
 * the parameter, the mapper and the feature in that order. Each message still reaches the handler
 * in CWnd, so the native button keeps its own behaviour.
 */
#include "gui/widgets/my_button.h"

#include "gui/widgets/control_mapper_menu.h"
#include "gui/widgets/widget_window.h"
#include "platform/control_messages.h"
#include "platform/fonts.h"

namespace {
constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kButtonFlags = 0x86004;
}  // namespace

CMyButton::CMyButton(const std::string& caption, const KvRect& rect, control_mapper_bmc_menu* mapper)
    : caption_(caption), mapper_(mapper) {
    SetFlags(kButtonFlags, true);
    if (!rect.IsEmpty()) CVisualOb::SetRect(rect);
    // The mapper's pointer back to the button cannot outlive it, as the button owns the mapper.
    if (mapper_) mapper_->set_control(this);
}

CMyButton::~CMyButton() { Close(); }

bool CMyButton::DescribeFeature(int number, feature_info& info) {
    if (number != 0) return false;
    info.name = "Position";
    info.datatype = 6;
    info.text.clear();
    info.control = this;
    return true;
}

void CMyButton::set_all(float value) {
    if (generic_parameter* p = GetParameter()) p->set_normalised(value);
    if (mapper_) mapper_->SetValue(value);
    feature_set_float(value);
}

void CMyButton::Press() { set_all(1.0f); }
void CMyButton::Release() { set_all(0.0f); }

void CMyButton::Open() {
    const uint32_t style = KV_WS_CHILD | KV_WS_VISIBLE | KV_WS_CLIPSIBLINGS | ctl::WS_TABSTOP | ctl::BS_PUSHBUTTON;
    if (create_widget_window(*this, *this, ctl::kButtonClass, style, 1)) SetText(caption_);
    CVisualOb::Open();
}

KvSize CMyButton::GetPreferredSize() {
    // A button without a caption gets a fixed size. Otherwise margins are added to the text: an
    // extent of 40 by 13 gives 48 by 17.
    if (caption_.empty()) return {20, 15};
    const KvSize t = font_text_extent(control_edit_font(*this), caption_);
    return {t.cx + 8, t.cy + 4};
}

intptr_t CMyButton::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
        case KV_WM_LBUTTONDOWN:
            Press();
            break;
        case KV_WM_LBUTTONUP: {
            // The native button finishes its own mouse handling first, because Release can start a
            // command that opens a popup menu and does not return until it closes.
            const intptr_t r = CWnd::WindowProc(message, wparam, lparam);
            Release();
            return r;
        }
        case KV_WM_KEYDOWN:
            // Holding the key down repeats this message, so Press can run several times before the
            // one Release.
            if (wparam == kSpace) Press();
            break;
        case KV_WM_KEYUP:
            if (wparam == kSpace) Release();
            break;
        case KV_WM_CHAR:
            HandleTabKey(static_cast<uint32_t>(wparam));
            break;
        case ctl::WM_SETFOCUS: {
            // The default handling of the focus change comes first; only then does the parent hear
            // of it.
            const intptr_t r = CWnd::WindowProc(message, wparam, lparam);
            if (GetParent()) GetParent()->OnChildActivated(this);
            return r;
        }
        default: break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}
