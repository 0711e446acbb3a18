#pragma once
// Popup menus: items are collected in a CMenu and tracked at a screen point
// with right-button tracking; the chosen item's id reaches the owner window
// as a command. How a menu is tracked is a seam: the platform's popup menu
// by default, a recorder in tests.
#include <cstdint>
#include <string>
#include <vector>

class CWnd;

class CMenu {
public:
    struct Item {
        uint32_t id = 0;  // 0 for a separator
        std::string text;
        bool checked = false;  // shown with a check mark
    };

    void AppendItem(uint32_t id, const std::string& text, bool checked = false) {
        items_.push_back({id, text, checked});
    }
    void AppendSeparator() { items_.push_back({0, {}}); }
    const std::vector<Item>& items() const { return items_; }
    size_t GetMenuItemCount() const { return items_.size(); }

    // Shows the menu at the screen point; the choice is posted to `owner` as
    // a command. An empty menu shows nothing.
    void TrackPopupMenu(int32_t x, int32_t y, CWnd* owner);

private:
    std::vector<Item> items_;
};

class MenuTracker {
public:
    virtual ~MenuTracker() = default;
    virtual void Track(const CMenu& menu, int32_t x, int32_t y, CWnd* owner) = 0;
};

// The installed tracker (null: the platform's menus). Not owned.
void set_menu_tracker(MenuTracker* tracker);
MenuTracker* menu_tracker();
