#pragma once
// A host window for an editor: a real one under Wine, a token natively
// (where the editor's view has no window and is painted onto a software
// surface).
#include <gtest/gtest.h>

#include <string>

#if defined(_WIN32)
#include "tools/testhost/win32_host_windows.h"
#endif

class EditorParent {
public:
    EditorParent(int width, int height) {
#if defined(_WIN32)
        std::string error;
        window_ = windows_.create_parent(width, height, error);
        EXPECT_TRUE(window_) << error;
#else
        (void)width;
        (void)height;
        window_ = &token_;
#endif
    }
    ~EditorParent() {
#if defined(_WIN32)
        if (window_) windows_.destroy_parent(window_);
#endif
    }
    EditorParent(const EditorParent&) = delete;
    EditorParent& operator=(const EditorParent&) = delete;
    void* window() const { return window_; }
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
