#include "tools/testhost/win32_host_windows.h"

#include <windows.h>

namespace {

constexpr const char* kParentClass = "KvTestHostParent";

bool register_parent_class() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kParentClass;
    registered = RegisterClassA(&wc) != 0;
    return registered;
}

}  // namespace

void* Win32HostWindows::create_parent(int width, int height, std::string& error) {
    if (!register_parent_class()) {
        error = "can't register the window class (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    RECT frame{0, 0, width, height};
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
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void Win32HostWindows::destroy_parent(void* parent) {
    DestroyWindow(static_cast<HWND>(parent));
    pump_messages();
}
