#pragma once
// What the editor tests of the plug-in shell share: the fixture that loads
// the plug-in on a patch document of the test, a host window for the editor
// (a real parent window under Wine, a token natively) and a recorder of the
// menus the panel shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/visual_state.h"
#include "platform/menu.h"
#include "plugin/patch_plugin_document.h"
#include "tests/plugin/plugin_fixture.h"
#include "tools/writers/skin_writer.h"

#if defined(_WIN32)
#include "tools/testhost/win32_host_windows.h"
#endif

// The plug-in on the real patch document, written by the test as the ".dat"
// beside the program; the skins of earlier tests are gone.
class PanelPluginTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        install_patch_document_factory();
        visual_state() = {};
    }
    void TearDown() override {
        visual_state() = {};
        PluginTest::TearDown();
    }
    // Loads the document into the host; null when it does not load.
    KvVst* load_document(TestHost& h, const std::vector<uint8_t>& bytes) {
        dat_.reset();  // the old one removes the file it wrote
        dat_ = std::make_unique<DatFile>(bytes);
        if (!dat_->written()) return nullptr;
        return load(h);
    }

    ScopedSkinManager skins_;
    std::unique_ptr<DatFile> dat_;
};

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
