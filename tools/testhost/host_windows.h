#pragma once
// The windows a host needs to open a plug-in's editor: a parent window of a
// given client size and a look at the child the editor puts in it, and the
// means of driving an open editor as a user would (mouse, keys, wheel and
// context menus by messages, pixels read back from its window). The Windows
// front end gives the real ones; tests give their own.
#include <cstdint>
#include <string>
#include <vector>

class HostWindows {
public:
    enum class Mouse { down, up, move };

    // What a context menu showed (items in order; separators as "-"), and
    // whether one was shown at all.
    struct Menu {
        bool shown = false;
        std::vector<std::string> items;
    };

    virtual ~HostWindows() = default;
    // A parent window with a client area of `width` x `height`, or null
    // with a message.
    virtual void* create_parent(int width, int height, std::string& error) = 0;
    // Client size of the parent's first child window; false when it has none.
    virtual bool child_size(void* parent, int& width, int& height) = 0;
    virtual void pump_messages() = 0;
    virtual void destroy_parent(void* parent) = 0;

    // ---- the editor in the parent (points in the editor's client area)
    // A left-button message to the window under the point (moves and
    // releases go to the window holding the capture, when one does).
    virtual bool mouse(void* parent, Mouse what, int x, int y) { return false; }
    // A right click: the context menu of the window under the point, closed
    // again, or with the item of that text chosen.
    virtual Menu context_menu(void* parent, int x, int y, const std::string& choose) { return {}; }
    // A left click (press and release) that may open a popup menu: the
    // menu is read and closed again, or the item of that text chosen.
    virtual Menu click_menu(void* parent, int x, int y, const std::string& choose) { return {}; }
    // Key down and up, or a typed character, to the window with the focus
    // (the editor's window when none of its windows has it).
    virtual bool key(void* parent, int virtual_key) { return false; }
    virtual bool character(void* parent, int code) { return false; }
    // A turn of the wheel (120 a notch) over the point.
    virtual bool wheel(void* parent, int delta, int x, int y) { return false; }
    // The colour (0x00RRGGBB) the editor shows at the point.
    virtual bool pixel(void* parent, int x, int y, uint32_t& rgb) { return false; }
    // What the editor shows, its whole client area: 0x00RRGGBB words, rows
    // top to bottom.
    virtual bool picture(void* parent, int& width, int& height, std::vector<uint32_t>& rgb) { return false; }
    // The system's window colour (0x00RRGGBB).
    virtual uint32_t window_colour() { return 0xFFFFFF; }
    // The threads of this process and its dialog windows.
    virtual int thread_count() { return -1; }
    virtual int dialog_count() { return -1; }
    // The process's kernel handles and its windows (every child counted).
    virtual int handle_count() { return -1; }
    virtual int window_count() { return -1; }
    // Waits this long, answering messages meanwhile.
    virtual void wait(int milliseconds) {}
    // The next file dialog the plug-in opens gets this path in its name
    // field and is confirmed; false where there are no such dialogs.
    virtual bool answer_file_dialog(const std::string& path) { return false; }
    // Whether the last dialog asked for was answered.
    virtual bool file_dialog_answered() { return false; }
};
