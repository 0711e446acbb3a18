// Our window layer over Win32: one window class of our own, a window
// procedure that finds the window's object and calls its WindowProc,
// reflection of child notifications, the thread's tooltip control, popup
// menus, the keyboard's Shift and Control states, system colours and the multimedia
// clock.
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/menu.h"
#include "platform/system_colours.h"
#include "platform/win32/gdi_dc.h"
#include "platform/wnd.h"

uint32_t multimedia_time_ms() { return timeGetTime(); }

bool platform_shift_key_down() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool platform_control_key_down() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

uint32_t system_colour(int index) { return GetSysColor(index); }

int32_t small_icon_size() {
    const int n = GetSystemMetrics(SM_CXSMICON);
    return n > 0 ? n : 16;
}

void platform_track_popup_menu(const CMenu& menu, int32_t x, int32_t y, CWnd* owner) {
    if (!owner || !owner->IsWindow()) return;
    HMENU popup = CreatePopupMenu();
    if (!popup) return;
    for (const CMenu::Item& item : menu.items()) {
        if (item.id == 0)
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuA(popup, MF_STRING | (item.checked ? MF_CHECKED : 0), item.id, item.text.c_str());
    }
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, x, y, 0, static_cast<HWND>(owner->GetSafeHwnd()), nullptr);
    DestroyMenu(popup);
}

namespace {

const char* const kClassName = "KvWnd";
const char* const kObjectProperty = "KvWndObject";

HWND hw(void* h) { return static_cast<HWND>(h); }

LRESULT CALLBACK kv_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

HINSTANCE own_module() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&kv_window_proc), &module);
    return module;
}

bool register_class_named(const char* name, UINT style, HBRUSH background) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = kv_window_proc;
    wc.hInstance = own_module();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Window classes belong to the process; editors of several instances make
// windows on threads of their own.
std::mutex& class_lock() {
    static std::mutex lock;
    return lock;
}

bool register_class() {
    std::lock_guard<std::mutex> hold(class_lock());
    static bool done = false;
    if (!done) done = register_class_named(kClassName, 0, nullptr);
    return done;
}

// The name of our class with that style and background, registered on first
// use; null when it cannot be registered. The name stays valid.
const char* own_class_name(const WindowClassStyle& form) {
    struct Entry {
        WindowClassStyle form;
        std::string name;
    };
    std::lock_guard<std::mutex> hold(class_lock());
    static std::deque<Entry> registered;
    for (const Entry& e : registered)
        if (e.form.style == form.style && e.form.background == form.background) return e.name.c_str();
    const std::string name = std::string(kClassName) + "_" + std::to_string(form.style) + "_" +
                             std::to_string(form.background + 1);
    HBRUSH brush = form.background >= 0 ? static_cast<HBRUSH>(GetStockObject(form.background)) : nullptr;
    if (!register_class_named(name.c_str(), form.style, brush)) return nullptr;
    registered.push_back({form, name});
    return registered.back().name.c_str();
}

// The window being created: CreateWindowEx sends messages before it returns.
thread_local CWnd* t_creating = nullptr;

// The thread's tooltip control.
thread_local HWND t_tooltip = nullptr;

HWND tooltip_control() {
    if (t_tooltip && IsWindow(t_tooltip)) return t_tooltip;
    static std::once_flag common_controls;
    std::call_once(common_controls, [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
    });
    t_tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, own_module(), nullptr);
    return t_tooltip;
}

// The child window that sent a message to its parent, for reflection.
HWND reflected_child(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORSCROLLBAR: return reinterpret_cast<HWND>(lparam);
        case WM_NOTIFY: return lparam ? reinterpret_cast<NMHDR*>(lparam)->hwndFrom : nullptr;
        case WM_DRAWITEM: return lparam ? reinterpret_cast<DRAWITEMSTRUCT*>(lparam)->hwndItem : nullptr;
        default: return nullptr;
    }
}

}  // namespace

struct WndAccess {
    static LRESULT dispatch(CWnd* w, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        const CWnd::Current saved = w->current_;
        w->current_ = {message, wparam, static_cast<intptr_t>(lparam)};
        const LRESULT r = w->WindowProc(message, wparam, lparam);
        w->current_ = saved;
        if (message == WM_NCDESTROY) {
            RemovePropA(hwnd, kObjectProperty);
            if (w->super_proc_) SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w->super_proc_));
            w->hwnd_ = nullptr;
            w->super_proc_ = nullptr;
            w->OnWindowDestroyed();
        }
        return r;
    }
    static void attach(CWnd* w, HWND hwnd) {
        w->hwnd_ = hwnd;
        SetPropA(hwnd, kObjectProperty, w);
    }
    static void subclass(CWnd* w, HWND hwnd) {
        attach(w, hwnd);
        w->super_proc_ = reinterpret_cast<void*>(
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&kv_window_proc)));
    }
    static void*& super(CWnd* w) { return w->super_proc_; }
    static intptr_t& last_tool(CWnd* w) { return w->last_tool_; }
};

namespace {

LRESULT CALLBACK kv_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* w = static_cast<CWnd*>(GetPropA(hwnd, kObjectProperty));
    if (!w && t_creating && message != WM_NCDESTROY) {
        w = t_creating;
        t_creating = nullptr;
        WndAccess::attach(w, hwnd);
    }
    if (!w) return DefWindowProcA(hwnd, message, wparam, lparam);
    return WndAccess::dispatch(w, hwnd, message, wparam, lparam);
}

}  // namespace

CWnd::~CWnd() { DestroyWindow(); }

bool CWnd::CreateEx(uint32_t ex_style, const char* class_name, const std::string& title, uint32_t style,
                    const KvRect& rect, void* parent_hwnd, uintptr_t id) {
    if (hwnd_) return false;
    if (!class_name && !register_class()) return false;
    HMENU menu_or_id = (style & WS_CHILD) ? reinterpret_cast<HMENU>(id) : nullptr;
    if (!class_name) t_creating = this;
    HWND hwnd = CreateWindowExA(ex_style, class_name ? class_name : kClassName, title.c_str(), style, rect.left,
                                rect.top, rect.Width(), rect.Height(), hw(parent_hwnd), menu_or_id, own_module(), nullptr);
    t_creating = nullptr;
    if (!hwnd) {
        hwnd_ = nullptr;
        return false;
    }
    if (class_name) WndAccess::subclass(this, hwnd);
    return true;
}

bool CWnd::CreateEx(uint32_t ex_style, const WindowClassStyle& window_class, const std::string& title, uint32_t style,
                    const KvRect& rect, void* parent_hwnd, uintptr_t id) {
    if (hwnd_) return false;
    const char* name = own_class_name(window_class);
    if (!name) return false;
    HMENU menu_or_id = (style & WS_CHILD) ? reinterpret_cast<HMENU>(id) : nullptr;
    t_creating = this;
    HWND hwnd = CreateWindowExA(ex_style, name, title.c_str(), style, rect.left, rect.top, rect.Width(),
                                rect.Height(), hw(parent_hwnd), menu_or_id, own_module(), nullptr);
    t_creating = nullptr;
    if (!hwnd) hwnd_ = nullptr;
    return hwnd != nullptr;
}

void CWnd::SetScrollInfo(int bar, int32_t minimum, int32_t maximum, int32_t page, int32_t position, bool redraw) {
    if (!hwnd_) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = minimum;
    si.nMax = maximum;
    si.nPage = static_cast<UINT>(page < 0 ? 0 : page);
    si.nPos = position;
    ::SetScrollInfo(hw(hwnd_), bar == KV_SB_VERT ? SB_VERT : SB_HORZ, &si, redraw ? TRUE : FALSE);
}

void CWnd::SetScrollPos(int bar, int32_t position, bool redraw) {
    if (hwnd_) ::SetScrollPos(hw(hwnd_), bar == KV_SB_VERT ? SB_VERT : SB_HORZ, position, redraw ? TRUE : FALSE);
}

void CWnd::ScrollWindow(int32_t dx, int32_t dy) {
    if (hwnd_) ::ScrollWindowEx(hw(hwnd_), dx, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_SCROLLCHILDREN | SW_ERASE);
}

int32_t CWnd::VerticalScrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }
int32_t CWnd::HorizontalScrollBarHeight() { return GetSystemMetrics(SM_CYHSCROLL); }
void* CWnd::GetCaptureHwnd() { return ::GetCapture(); }

void CWnd::DestroyWindow() {
    if (hwnd_) ::DestroyWindow(hw(hwnd_));
    hwnd_ = nullptr;
}

CWnd* CWnd::FromHandle(void* hwnd) { return hwnd ? static_cast<CWnd*>(GetPropA(hw(hwnd), kObjectProperty)) : nullptr; }

KvRect CWnd::ClientRect() const {
    RECT r{};
    if (hwnd_) ::GetClientRect(hw(hwnd_), &r);
    return {r.left, r.top, r.right, r.bottom};
}

KvRect CWnd::WindowRect() const {
    RECT r{};
    if (hwnd_) ::GetWindowRect(hw(hwnd_), &r);
    return {r.left, r.top, r.right, r.bottom};
}

KvPoint CWnd::ToScreen(KvPoint p) const {
    POINT q{p.x, p.y};
    if (hwnd_) ::ClientToScreen(hw(hwnd_), &q);
    return {q.x, q.y};
}

KvPoint CWnd::ToClient(KvPoint p) const {
    POINT q{p.x, p.y};
    if (hwnd_) ::ScreenToClient(hw(hwnd_), &q);
    return {q.x, q.y};
}

void* CWnd::GetParentHwnd() const { return hwnd_ ? ::GetParent(hw(hwnd_)) : nullptr; }

KvRect CWnd::CalcWindowRect(const KvRect& client) const {
    RECT r{client.left, client.top, client.right, client.bottom};
    if (hwnd_) {
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hw(hwnd_), GWL_STYLE));
        const DWORD ex = static_cast<DWORD>(GetWindowLongPtrA(hw(hwnd_), GWL_EXSTYLE));
        AdjustWindowRectEx(&r, style, FALSE, ex);
    }
    return {r.left, r.top, r.right, r.bottom};
}

void CWnd::MoveSize(const KvRect& r) {
    if (hwnd_) SetWindowPos(hw(hwnd_), nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::OffsetWithoutRedraw(int32_t dx, int32_t dy) {
    if (!hwnd_) return;
    RECT r{};
    ::GetWindowRect(hw(hwnd_), &r);
    POINT p{r.left, r.top};
    if (HWND parent = ::GetParent(hw(hwnd_))) ::ScreenToClient(parent, &p);
    SetWindowPos(hw(hwnd_), nullptr, p.x + dx, p.y + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CWnd::RaiseToTop() {
    if (hwnd_) SetWindowPos(hw(hwnd_), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CWnd::InvalidateRect(const KvRect* rect, bool erase) {
    if (!hwnd_) return;
    if (!rect) {
        ::InvalidateRect(hw(hwnd_), nullptr, erase ? TRUE : FALSE);
        return;
    }
    RECT r{rect->left, rect->top, rect->right, rect->bottom};
    ::InvalidateRect(hw(hwnd_), &r, erase ? TRUE : FALSE);
}

void CWnd::UpdateWindow() {
    if (hwnd_) ::UpdateWindow(hw(hwnd_));
}

void CWnd::TakeFocus() {
    if (hwnd_) ::SetFocus(hw(hwnd_));
}

bool CWnd::HasFocus() const { return hwnd_ && ::GetFocus() == hw(hwnd_); }

void CWnd::TakeCapture() {
    if (hwnd_) ::SetCapture(hw(hwnd_));
}

bool CWnd::HasCapture() const { return hwnd_ && ::GetCapture() == hw(hwnd_); }

void CWnd::ReleaseCapture() { ::ReleaseCapture(); }

intptr_t CWnd::Send(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return hwnd_ ? ::SendMessageA(hw(hwnd_), message, wparam, lparam) : 0;
}

void CWnd::SetText(const std::string& text) {
    if (hwnd_) ::SetWindowTextA(hw(hwnd_), text.c_str());
}

std::string CWnd::GetText() const {
    if (!hwnd_) return {};
    const int n = ::GetWindowTextLengthA(hw(hwnd_));
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    const int got = ::GetWindowTextA(hw(hwnd_), text.data(), n + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void CWnd::SetFont(void* font) {
    if (hwnd_ && font) ::SendMessageA(hw(hwnd_), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void CWnd::Enable(bool enable) {
    if (hwnd_) ::EnableWindow(hw(hwnd_), enable ? TRUE : FALSE);
}

int32_t CWnd::EdgeHeight() { return ::GetSystemMetrics(SM_CYEDGE); }

bool CWnd::DrawResourceBitmapItem(intptr_t draw_item, const char* resource_name) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(draw_item);
    if (!item) return false;
    HBITMAP bitmap = ::LoadBitmapA(own_module(), resource_name);
    if (!bitmap) return false;
    HDC mem = ::CreateCompatibleDC(item->hDC);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof info, &info);
    const RECT& r = item->rcItem;
    ::StretchBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, info.bmWidth, info.bmHeight,
                 SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::DeleteObject(bitmap);
    return true;
}

void CWnd::EnableToolTips(bool enable) {
    if (enable) tooltip_control();
}

void CWnd::RelayToolTipMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (!hwnd_) return;
    if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN && message != WM_LBUTTONUP &&
        message != WM_RBUTTONDOWN && message != WM_RBUTTONUP && message != WM_MBUTTONDOWN && message != WM_MBUTTONUP)
        return;
    HWND tip = tooltip_control();
    if (!tip) return;
    MSG msg{};
    msg.hwnd = hw(hwnd_);
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    msg.time = static_cast<DWORD>(GetMessageTime());
    ::GetCursorPos(&msg.pt);
    POINT client = msg.pt;
    ::ScreenToClient(hw(hwnd_), &client);
    ToolInfo tool;
    const intptr_t hit = OnToolHitTest({client.x, client.y}, tool);
    intptr_t& last = WndAccess::last_tool(this);
    if (hit != last) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = hw(hwnd_);
        ti.uId = static_cast<UINT_PTR>(-2);
        SendMessageA(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
        last = hit;
        if (hit != -1) {
            ti.hwnd = hw(tool.hwnd ? tool.hwnd : hwnd_);
            ti.uId = static_cast<UINT_PTR>(tool.id);
            ti.rect = {tool.rect.left, tool.rect.top, tool.rect.right, tool.rect.bottom};
            ti.lpszText = LPSTR_TEXTCALLBACKA;
            SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void CWnd::SetToolTipMaxWidth(void* tooltip_control, int32_t width) {
    if (tooltip_control) SendMessageA(hw(tooltip_control), TTM_SETMAXTIPWIDTH, 0, width);
}

KvPoint CWnd::GetCursorPos() {
    POINT p{};
    ::GetCursorPos(&p);
    return {p.x, p.y};
}

intptr_t CWnd::Default() {
    if (!hwnd_) return 0;
    if (super_proc_)
        return CallWindowProcA(reinterpret_cast<WNDPROC>(super_proc_), hw(hwnd_), current_.message, current_.wparam,
                               current_.lparam);
    return DefWindowProcA(hw(hwnd_), current_.message, current_.wparam, current_.lparam);
}

intptr_t CWnd::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (HWND child = reflected_child(message, wparam, lparam); child && child != hwnd_) {
        if (CWnd* c = FromHandle(child)) {
            intptr_t result = 0;
            if (c->OnChildNotify(message, wparam, lparam, result)) return result;
        }
    }
    switch (message) {
        case WM_PAINT:
            if (!super_proc_) {
                GdiPaintDC dc(hwnd_);
                OnPaint(dc);
                return 0;
            }
            break;
        case WM_NOTIFYFORMAT:
            if (!super_proc_ && lparam == NF_QUERY) return NFR_ANSI;
            break;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lparam);
            if (hdr && (hdr->code == TTN_NEEDTEXTA || hdr->code == TTN_NEEDTEXTW)) {
                const char* text = OnNeedToolTipText(hdr->hwndFrom);
                if (!text) return 0;
                if (hdr->code == TTN_NEEDTEXTA) {
                    reinterpret_cast<NMTTDISPINFOA*>(lparam)->lpszText = const_cast<char*>(text);
                } else {
                    static thread_local wchar_t wide[1024];
                    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 1024);
                    wide[1023] = 0;
                    reinterpret_cast<NMTTDISPINFOW*>(lparam)->lpszText = wide;
                }
                return 0;
            }
            break;
        }
        default: break;
    }
    return Default();
}
