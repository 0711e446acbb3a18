/*
 * Hosts a plug-in editor in a real top-level window and drives it with synthetic input. The
 * parent's first child window is taken as the editor and looked up again on each call, so the
 * input and capture methods fail or return empty while there is none. Positions arrive in editor
 * client coordinates and are converted to whatever each message expects. Input is sent
 * synchronously to the window under the point, the capturing window or the focused one, while
 * posted messages run only when something pumps the queue. The remaining methods count this
 * process's threads, handles, windows and dialogs.
 */
#include "tools/testhost/win32_host_windows.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "tools/testhost/file_dialog_answerer.h"

namespace {

constexpr const char* kParentClass = "KvTestHostParent";

bool register_parent_class() {
    static bool registered = false;
    // A class name can be registered only once per module, so success is remembered. A failure is
    // not, and the next call tries again.
    if (registered) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Window classes take a system colour as its index plus one. `window_colour` reports this same
    // colour, the one an uncovered parent shows.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kParentClass;
    registered = RegisterClassA(&wc) != 0;
    return registered;
}

}  // namespace

Win32HostWindows::Win32HostWindows() = default;
Win32HostWindows::~Win32HostWindows() = default;

bool Win32HostWindows::answer_file_dialog(const std::string& path) {
    char full[MAX_PATH] = {0};
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // The old answerer is destroyed before the new one is built; assigning alone would let the two
    // overlap.
    file_dialog_.reset();
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small; both
    // cases fall back to the path as given.
    file_dialog_ = std::make_unique<FileDialogAnswerer>(n > 0 && n < sizeof full ? std::string(full) : path);
    return true;
}

bool Win32HostWindows::file_dialog_answered() { return file_dialog_ && file_dialog_->answered(); }

void* Win32HostWindows::create_parent(int width, int height, std::string& error) {
    if (!register_parent_class()) {
        error = "can't register the window class (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    RECT frame{0, 0, width, height};
    // Grows the rectangle by caption and borders so that the client area, not the outer frame,
    // measures width by height.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExA(0, kParentClass, "kv_testhost", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) {
        error = "can't create a window (error " + std::to_string(GetLastError()) + ")";
    }
    return window;
}

bool Win32HostWindows::child_size(void* parent, int& width, int& height) {
    HWND child = GetWindow(static_cast<HWND>(parent), GW_CHILD);
    RECT client{};
    if (!child || !GetClientRect(child, &client)) return false;
    width = client.right - client.left;
    height = client.bottom - client.top;
    return true;
}

void Win32HostWindows::pump_messages() {
    MSG msg;
    // Takes only what is already queued and returns without waiting once the queue is empty.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void Win32HostWindows::destroy_parent(void* parent) {
    DestroyWindow(static_cast<HWND>(parent));
    // Lets messages still queued after the destruction run now instead of during a later call.
    pump_messages();
}

// ---- driving the editor ------------------------------------------------------------------

namespace {

HWND editor_of(void* parent) { return GetWindow(static_cast<HWND>(parent), GW_CHILD); }

// The deepest visible window under a point of the editor, and the point in
// its client area.
HWND window_at(HWND editor, int x, int y, POINT& client) {
    HWND w = editor;
    POINT p{x, y};
    for (;;) {
        // Looks only at direct children, so the loop goes down one level at a time. It returns `w`
        // itself where no child lies and null for a point outside.
        HWND c = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!c || c == w) break;
        // Must run before `w` moves on, as it converts from the parent's client area to the
        // child's.
        MapWindowPoints(w, c, &p, 1);
        w = c;
    }
    client = p;
    return w;
}

// IsChild is false for the window itself, hence the separate comparison.
bool inside(HWND editor, HWND w) { return w && (w == editor || IsChild(editor, w)); }

// What the menu hook saw while a context menu was tracked.
struct MenuWatch {
    HHOOK hook = nullptr;
    bool shown = false;
    // The window that received the menu's init message; the chosen command is posted to it.
    HWND owner = nullptr;
    std::vector<std::string> items;
    // Runs parallel to `items`: the same index means the same entry.
    std::vector<UINT> ids;
};
// A hook procedure gets no user pointer, so the current watch is reached through this global. It
// is set only while `watch_menu` runs.
MenuWatch* g_watch = nullptr;

// A thread timer, dispatched by the menu's own message loop, so it can fire while the menu is
// blocking the caller.
VOID CALLBACK end_menu_timer(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

// Sees messages sent on this thread before their window procedure does. The first popup to
// initialise is recorded and later ones, such as submenus, are ignored.
LRESULT CALLBACK menu_hook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && g_watch) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (m->message == WM_INITMENUPOPUP && !g_watch->shown) {
            HMENU menu = reinterpret_cast<HMENU>(m->wParam);
            g_watch->shown = true;
            g_watch->owner = m->hwnd;
            const int n = GetMenuItemCount(menu);
            for (int i = 0; i < n; ++i) {
                char text[256] = {};
                GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                const UINT id = GetMenuItemID(menu, i);
                // GetMenuItemID gives 0 for a separator, which is listed as "-". Submenu entries
                // give -1 and keep their text.
                g_watch->items.push_back(id == 0 ? std::string("-") : std::string(text));
                g_watch->ids.push_back(id);
            }
        } else if (m->message == WM_ENTERIDLE && m->wParam == MSGF_MENU) {
            // The menu loop sends this when it goes idle, so the menu is up by then and can be
            // closed.
            EndMenu();
        }
    }
    return CallNextHookEx(g_watch ? g_watch->hook : nullptr, code, wparam, lparam);
}

}  // namespace

bool Win32HostWindows::mouse(void* parent, Mouse what, int x, int y) {
    HWND editor = editor_of(parent);
    if (!editor) return false;
    // The pointer goes where the script points first: a move that Wine
    // makes up for the real pointer then agrees with the script's.
    POINT screen{x, y};
    ClientToScreen(editor, &screen);
    SetCursorPos(screen.x, screen.y);
    // Handles the move caused by SetCursorPos before the scripted message goes out.
    pump_messages();
    HWND target = nullptr;
    POINT p{x, y};
    HWND capture = GetCapture();
    // During a drag the capturing window gets moves and releases even when the point lies outside
    // it, as with a real mouse. A press always goes to the window under the point.
    if (what != Mouse::down && inside(editor, capture)) {
        target = capture;
        MapWindowPoints(editor, capture, &p, 1);
    } else {
        target = window_at(editor, x, y, p);
    }
    const UINT message = what == Mouse::down ? WM_LBUTTONDOWN : what == Mouse::up ? WM_LBUTTONUP : WM_MOUSEMOVE;
    // Moves carry the left button too, so they act as drags. On release the button no longer
    // counts as held.
    const WPARAM keys = what == Mouse::up ? 0 : MK_LBUTTON;
    SendMessageA(target, message, keys, MAKELPARAM(p.x, p.y));
    return true;
}

namespace {

// Runs `act` while a hook reads the first popup menu it opens (closing it
// again, on a timer as a fallback); then posts the command of the item
// named `choose` to the menu's owner.
template <class Act>
HostWindows::Menu watch_menu(const std::string& choose, Act act) {
    HostWindows::Menu result;
    MenuWatch watch;
    // Set before the hook is installed, since `menu_hook` records nothing without it.
    g_watch = &watch;
    watch.hook = SetWindowsHookExA(WH_CALLWNDPROC, menu_hook, nullptr, GetCurrentThreadId());
    const UINT_PTR timer = SetTimer(nullptr, 0, 500, end_menu_timer);
    // Menu tracking is modal and `act` sends its messages synchronously, so this returns only
    // after a menu opened inside it has closed.
    act();
    KillTimer(nullptr, timer);
    if (watch.hook) UnhookWindowsHookEx(watch.hook);
    // `watch` is a local, so the global must not outlive this call.
    g_watch = nullptr;
    result.shown = watch.shown;
    result.items = watch.items;
    // Posted, not sent, and only after the hook is gone: the command runs when the caller pumps
    // messages. An empty `choose` only lists the items.
    for (size_t i = 0; i < watch.items.size(); ++i)
        if (!choose.empty() && watch.items[i] == choose && watch.owner)
            PostMessageA(watch.owner, WM_COMMAND, MAKEWPARAM(watch.ids[i], 0), 0);
    return result;
}

}  // namespace

HostWindows::Menu Win32HostWindows::context_menu(void* parent, int x, int y, const std::string& choose) {
    HWND editor = editor_of(parent);
    if (!editor) return {};
    POINT client{};
    HWND target = window_at(editor, x, y, client);
    POINT screen{x, y};
    ClientToScreen(editor, &screen);
    Menu result = watch_menu(choose, [&] {
        // WM_CONTEXTMENU carries screen coordinates, unlike the button messages, which use the
        // target's client area.
        SendMessageA(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), MAKELPARAM(screen.x, screen.y));
    });
    pump_messages();
    return result;
}

HostWindows::Menu Win32HostWindows::click_menu(void* parent, int x, int y, const std::string& choose) {
    if (!editor_of(parent)) return {};
    // Press and release are both watched, so the menu may open on either.
    Menu result = watch_menu(choose, [&] {
        mouse(parent, Mouse::down, x, y);
        mouse(parent, Mouse::up, x, y);
    });
    pump_messages();
    return result;
}

bool Win32HostWindows::key(void* parent, int virtual_key) {
    HWND editor = editor_of(parent);
    if (!editor) return false;
    // Keys go to the focused window if it belongs to the editor, and otherwise to the editor
    // itself.
    HWND target = inside(editor, GetFocus()) ? GetFocus() : editor;
    SendMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(virtual_key), 1);
    // The flags of a real release: repeat count 1, key previously down, key now going up.
    SendMessageA(target, WM_KEYUP, static_cast<WPARAM>(virtual_key), static_cast<LPARAM>(0xC0000001u));
    return true;
}

// Typed text needs this call, because `key` sends its messages straight to the window and
// TranslateMessage never turns them into characters.
bool Win32HostWindows::character(void* parent, int code) {
    HWND editor = editor_of(parent);
    if (!editor) return false;
    HWND target = inside(editor, GetFocus()) ? GetFocus() : editor;
    SendMessageA(target, WM_CHAR, static_cast<WPARAM>(code), 1);
    return true;
}

bool Win32HostWindows::wheel(void* parent, int delta, int x, int y) {
    HWND editor = editor_of(parent);
    if (!editor) return false;
    POINT client{};
    HWND target = window_at(editor, x, y, client);
    POINT screen{x, y};
    ClientToScreen(editor, &screen);
    // The signed delta travels in the high word: -120, one notch towards the user, becomes 0xFF88.
    // The position is in screen coordinates.
    SendMessageA(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(delta))),
                 MAKELPARAM(screen.x, screen.y));
    return true;
}

bool Win32HostWindows::pixel(void* parent, int x, int y, uint32_t& rgb) {
    HWND editor = editor_of(parent);
    if (!editor) return false;
    // Paints areas already marked invalid, children included, before reading. Nothing new is
    // invalidated.
    RedrawWindow(editor, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(editor);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(editor, dc);
    // GetPixel reports this for a point outside the clipping region.
    if (c == CLR_INVALID) return false;
    // A COLORREF holds blue in its high byte, so the channels are swapped: 0x332211 becomes
    // 0x112233.
    rgb = (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    return true;
}

bool Win32HostWindows::picture(void* parent, int& width, int& height, std::vector<uint32_t>& rgb) {
    HWND editor = editor_of(parent);
    RECT client{};
    if (!editor || !GetClientRect(editor, &client) || client.right <= 0 || client.bottom <= 0) return false;
    RedrawWindow(editor, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    width = client.right;
    height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(editor);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (memory && section && bits) {
        HGDIOBJ old = SelectObject(memory, section);
        ok = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY) != 0;
        // GDI may batch drawing calls, so the copy has to be finished before the bits are read
        // directly.
        GdiFlush();
        const auto* words = static_cast<const uint32_t*>(bits);
        if (ok) rgb.assign(words, words + static_cast<size_t>(width) * static_cast<size_t>(height));
        // The fourth byte of each pixel has no defined value; clearing it makes the words
        // comparable with those from `pixel`.
        for (uint32_t& w : rgb) w &= 0xFFFFFFu;
        // A bitmap can't be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
    }
    if (section) DeleteObject(section);
    if (memory) DeleteDC(memory);
    ReleaseDC(editor, screen);
    return ok;
}

uint32_t Win32HostWindows::window_colour() {
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

int Win32HostWindows::thread_count() {
    // The thread snapshot covers the whole system whatever process id is passed, hence the owner
    // test in the loop.
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    int n = 0;
    THREADENTRY32 t{};
    // Thread32First fails unless the size is filled in.
    t.dwSize = sizeof t;
    const DWORD self = GetCurrentProcessId();
    for (BOOL ok = Thread32First(snap, &t); ok; ok = Thread32Next(snap, &t))
        if (t.th32OwnerProcessID == self) ++n;
    CloseHandle(snap);
    return n;
}

namespace {
BOOL CALLBACK count_dialog(HWND w, LPARAM arg) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof cls);
    // "#32770" is the system's class for dialog boxes. The buffer cuts longer class names, which
    // therefore can't match by accident.
    if (pid == GetCurrentProcessId() && std::string(cls) == "#32770" && IsWindowVisible(w))
        ++*reinterpret_cast<int*>(arg);
    return TRUE;
}
}  // namespace

int Win32HostWindows::dialog_count() {
    int n = 0;
    EnumWindows(&count_dialog, reinterpret_cast<LPARAM>(&n));
    return n;
}

void Win32HostWindows::wait(int milliseconds) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(milliseconds);
    // The signed difference survives the tick counter wrapping to 0: with `until` at 5 and the
    // clock at 0xFFFFFFFB, 10 ms remain.
    while (static_cast<int32_t>(until - GetTickCount()) > 0) {
        pump_messages();
        Sleep(5);
    }
    // Pumps once more, so even a wait of 0 handles what is queued.
    pump_messages();
}

// Counts kernel handles, not GDI or window handles; -1 means the query failed.
int Win32HostWindows::handle_count() {
    DWORD n = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &n) ? static_cast<int>(n) : -1;
}

namespace {
BOOL CALLBACK count_child(HWND, LPARAM arg) {
    ++*reinterpret_cast<int*>(arg);
    return TRUE;
}

BOOL CALLBACK count_own_window(HWND w, LPARAM arg) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<int*>(arg);
    // EnumChildWindows visits nested descendants by itself, so `count_child` must not recurse or
    // they would be counted twice.
    EnumChildWindows(w, count_child, arg);
    return TRUE;
}
}  // namespace

int Win32HostWindows::window_count() {
    int n = 0;
    EnumWindows(count_own_window, reinterpret_cast<LPARAM>(&n));
    return n;
}
