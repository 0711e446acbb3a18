#pragma once
// What the editor tests of the plug-in shell share: a host window for the
// editor (a real parent window under Wine, a token natively) and a recorder
// of the menus the panel shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/menu.h"

#if defined(_WIN32)
#include "tools/testhost/win32_host_windows.h"
#endif

// Records the menus shown instead of showing them.
class Menus : public MenuTracker {
public:
    Menus() { set_menu_tracker(this); }
    ~Menus() override { set_menu_tracker(nullptr); }
    void Track(const CMenu& menu, int32_t, int32_t, CWnd*) override { shown.push_back(menu.items()); }
    std::vector<std::vector<CMenu::Item>> shown;
};

class Parent {
public:
    Parent(int width, int height) {
#if defined(_WIN32)
        std::string error;
        window_ = windows_.create_parent(width, height, error);
        EXPECT_TRUE(window_) << error;
#else
        window_ = &token_;
#endif
    }
    ~Parent() {
#if defined(_WIN32)
        if (window_) windows_.destroy_parent(window_);
#endif
    }
    Parent(const Parent&) = delete;
    Parent& operator=(const Parent&) = delete;
    void* window() const { return window_; }
#if defined(_WIN32)
    Win32HostWindows& windows() { return windows_; }
#endif
    void pump() {
#if defined(_WIN32)
        windows_.pump_messages();
#endif
    }

private:
    void* window_ = nullptr;
#if defined(_WIN32)
    Win32HostWindows windows_;
#else
    int token_ = 0;
#endif
};
