// Natively there are no windows, no menus on screen and no keyboard state:
// windows are never created and every window operation does nothing.
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/system_colours.h"
#include "platform/wnd.h"

bool platform_shift_key_down() { return false; }
bool platform_control_key_down() { return false; }

void platform_track_popup_menu(const CMenu&, int32_t, int32_t, CWnd*) {}

uint32_t system_colour(int index) {
    switch (index) {
        case KV_COLOR_WINDOW: return 0xFFFFFFu;
        case KV_COLOR_BTNFACE: return 0xF0F0F0u;
        case KV_COLOR_BTNSHADOW: return 0xA0A0A0u;
        case KV_COLOR_BTNTEXT: return 0x000000u;
        case KV_COLOR_BTNHIGHLIGHT: return 0xFFFFFFu;
        case KV_COLOR_ACTIVECAPTION: return 0xD1B499u;
        case KV_COLOR_INACTIVECAPTION: return 0xDBCDBFu;
        case KV_COLOR_CAPTIONTEXT: return 0x000000u;
        case KV_COLOR_INACTIVECAPTIONTEXT: return 0x000000u;
        default: return 0;
    }
}

int32_t small_icon_size() { return 16; }

CWnd::~CWnd() = default;
bool CWnd::CreateEx(uint32_t, const char*, const std::string&, uint32_t, const KvRect&, void*, uintptr_t) {
    return false;
}
bool CWnd::CreateEx(uint32_t, const WindowClassStyle&, const std::string&, uint32_t, const KvRect&, void*, uintptr_t) {
    return false;
}
void CWnd::SetScrollInfo(int, int32_t, int32_t, int32_t, int32_t, bool) {}
void CWnd::SetScrollPos(int, int32_t, bool) {}
void CWnd::ScrollWindow(int32_t, int32_t) {}
// The usual Windows sizes.
int32_t CWnd::VerticalScrollBarWidth() { return 17; }
int32_t CWnd::HorizontalScrollBarHeight() { return 17; }
void* CWnd::GetCaptureHwnd() { return nullptr; }
void CWnd::SetText(const std::string&) {}
std::string CWnd::GetText() const { return {}; }
void CWnd::SetFont(void*) {}
void CWnd::Enable(bool) {}
int32_t CWnd::EdgeHeight() { return 2; }
bool CWnd::DrawResourceBitmapItem(intptr_t, const char*) { return false; }
void CWnd::DestroyWindow() {}
CWnd* CWnd::FromHandle(void*) { return nullptr; }
KvRect CWnd::ClientRect() const { return {}; }
KvRect CWnd::WindowRect() const { return {}; }
KvPoint CWnd::ToScreen(KvPoint p) const { return p; }
KvPoint CWnd::ToClient(KvPoint p) const { return p; }
void* CWnd::GetParentHwnd() const { return nullptr; }
KvRect CWnd::CalcWindowRect(const KvRect& client) const { return client; }
void CWnd::MoveSize(const KvRect&) {}
void CWnd::OffsetWithoutRedraw(int32_t, int32_t) {}
void CWnd::RaiseToTop() {}
void CWnd::InvalidateRect(const KvRect*, bool) {}
void CWnd::UpdateWindow() {}
void CWnd::TakeFocus() {}
bool CWnd::HasFocus() const { return false; }
void CWnd::TakeCapture() {}
bool CWnd::HasCapture() const { return false; }
void CWnd::ReleaseCapture() {}
intptr_t CWnd::Send(uint32_t, uintptr_t, intptr_t) { return 0; }
void CWnd::EnableToolTips(bool) {}
void CWnd::RelayToolTipMessage(uint32_t, uintptr_t, intptr_t) {}
void CWnd::SetToolTipMaxWidth(void*, int32_t) {}
KvPoint CWnd::GetCursorPos() { return {}; }
intptr_t CWnd::WindowProc(uint32_t, uintptr_t, intptr_t) { return 0; }
intptr_t CWnd::Default() { return 0; }
