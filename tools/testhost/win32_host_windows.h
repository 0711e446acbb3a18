/*
 * Implements the `HostWindows` interface on Win32, with window handles passed as void pointers. A
 * caller creates a parent, has an editor opened inside it, drives that editor through the same
 * pointer and finally hands it to `destroy_parent`. The class keeps no list of its parents, so
 * destroying them is up to the caller.
 */
#pragma once
// Real parent windows for the editor, and an open editor driven by window
// messages as a user's input would drive it (Windows only).
#include <memory>

#include "tools/testhost/host_windows.h"

class FileDialogAnswerer;

class Win32HostWindows : public HostWindows {
public:
    Win32HostWindows();
    // Defined in the source file, where `FileDialogAnswerer` is complete, as the unique_ptr needs
    // to delete it.
    ~Win32HostWindows() override;

    void* create_parent(int width, int height, std::string& error) override;
    bool child_size(void* parent, int& width, int& height) override;
    void pump_messages() override;
    void destroy_parent(void* parent) override;

    bool mouse(void* parent, Mouse what, int x, int y) override;
    Menu context_menu(void* parent, int x, int y, const std::string& choose) override;
    Menu click_menu(void* parent, int x, int y, const std::string& choose) override;
    bool key(void* parent, int virtual_key) override;
    bool character(void* parent, int code) override;
    bool wheel(void* parent, int delta, int x, int y) override;
    bool pixel(void* parent, int x, int y, uint32_t& rgb) override;
    bool picture(void* parent, int& width, int& height, std::vector<uint32_t>& rgb) override;
    uint32_t window_colour() override;
    int thread_count() override;
    int dialog_count() override;
    int handle_count() override;
    int window_count() override;
    void wait(int milliseconds) override;
    bool answer_file_dialog(const std::string& path) override;
    bool file_dialog_answered() override;

private:
    // Null until the first `answer_file_dialog`; each further call replaces it, and
    // `file_dialog_answered` then speaks for the newest.
    std::unique_ptr<FileDialogAnswerer> file_dialog_;
};
