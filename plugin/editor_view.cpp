#include "plugin/editor_view.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {
int32_t side(int32_t given, int32_t fallback) {
    if (given <= 0) return fallback;
    return given > kv_plain_view::kMaxSize ? kv_plain_view::kMaxSize : given;
}
}  // namespace

kv_plain_view::~kv_plain_view() { close(); }

void kv_plain_view::set_rect(const kv_view_rect& rect) {
    rect_.left = 0;
    rect_.top = 0;
    rect_.right = side(rect.right - rect.left, kDefaultWidth);
    rect_.bottom = side(rect.bottom - rect.top, kDefaultHeight);
}

void kv_plain_view::open() {
    if (open_) close();
#if defined(_WIN32)
    if (parent_) {
        window_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, rect_.right, rect_.bottom,
                                  static_cast<HWND>(parent_), nullptr, GetModuleHandleA(nullptr), nullptr);
    }
#endif
    open_ = true;
}

void kv_plain_view::close() {
#if defined(_WIN32)
    if (window_) DestroyWindow(static_cast<HWND>(window_));
#endif
    window_ = nullptr;
    open_ = false;
}
