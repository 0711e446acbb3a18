#pragma once
// Small visuals and document objects for the panel tests: a document object
// that keeps one rectangle per view, a box that fills itself with a colour,
// a container with a child list, and recorders for repaints and menus.
#include <map>
#include <string>
#include <vector>

#include "document/doc_ob.h"
#include "gui/paint_object.h"
#include "gui/wnd_ob.h"
#include "platform/menu.h"

class ScrollDecorator;

namespace gui_test {

class RectDocOb : public CDocOb {
public:
    KvRect GetRect(int32_t view) override { return rects[view]; }
    void SetRect(int32_t view, const KvRect& r) override {
        if (rects[view] == r) return;
        rects[view] = r;
        Notify(NC_RECT, view);
    }
    DocumentLink* GetDocument() override { return document; }
    std::map<int32_t, KvRect> rects;
    DocumentLink* document = nullptr;
};

// A windowless visual that fills its client area with one colour.
class ColourBox : public CPaintObject {
public:
    explicit ColourBox(uint32_t colour, CDocOb* doc = nullptr) : CPaintObject(doc), colour(colour) {}
    ~ColourBox() override { Close(); }
    void DrawSelf(CDC& dc) override;
    void HandleLButtonDblClk(uint32_t, int32_t, int32_t) override { ++double_clicks; }
    uint32_t colour;
    int double_clicks = 0;
};

// A windowless container with a list of children.
class ListBox : public CPaintObject {
public:
    explicit ListBox(CDocOb* doc = nullptr) : CPaintObject(doc) {}
    ~ListBox() override {
        Close();
        delete_owned_children();
    }
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children); }
    int32_t GetGridSize() override { return grid; }
    int32_t GetViewId() override { return view_id ? view_id : CPaintObject::GetViewId(); }
    void Invalidate(const KvRect& r) override {
        invalidated.push_back(r);
        CPaintObject::Invalidate(r);
    }
    VisualList children;
    int32_t grid = 1;
    int32_t view_id = 0;
    std::vector<KvRect> invalidated;
};

// Records the menus shown instead of showing them.
class MenuRecorder : public MenuTracker {
public:
    MenuRecorder() { set_menu_tracker(this); }
    ~MenuRecorder() override { set_menu_tracker(nullptr); }
    void Track(const CMenu& menu, int32_t, int32_t, CWnd*) override { menus.push_back(menu.items()); }
    std::vector<std::vector<CMenu::Item>> menus;
};

// The tile word of logical (x, y) read back from a software surface.
uint32_t rgb(uint32_t bgr);

}  // namespace gui_test

namespace gui_test {

// A window-backed visual with a child list (no window natively).
class ListWnd : public CWndOb {
public:
    ~ListWnd() override {
        Close();
        delete_owned_children();
    }
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children); }
    int32_t GetViewId() override { return 128; }
    void OnAncestorMoved(int32_t dx, int32_t dy) override {
        moved.push_back({dx, dy});
        CWndOb::OnAncestorMoved(dx, dy);
    }
    VisualList children;
    std::vector<KvPoint> moved;
};

// Records the clip box of every paint it gets.
class ClipProbe : public ColourBox {
public:
    explicit ClipProbe(uint32_t colour) : ColourBox(colour) {}
    void DrawSelf(CDC& dc) override;
    std::vector<KvRect> clips;
};

}  // namespace gui_test

#include "document/message_box.h"

namespace gui_test {

// Records the message boxes instead of showing them.
class Messages : public MessageBoxService {
public:
    Messages() : previous_(message_box_service()) { set_message_box_service(this); }
    ~Messages() override { set_message_box_service(previous_); }
    void Show(const std::string& text, MessageIcon) override { texts.push_back(text); }
    std::vector<std::string> texts;

private:
    MessageBoxService* previous_;
};

}  // namespace gui_test

#include "platform/software_dc.h"

namespace gui_test {

// A software surface that also records every text drawn on it, with the
// device point, the colour and the font it was drawn in.
class TextSurface : public SoftwareSurface {
public:
    using SoftwareSurface::SoftwareSurface;
    struct Text {
        int32_t x, y;
        std::string text;
        uint32_t colour;
        void* font;
    };
    void TextAt(int32_t x, int32_t y, const std::string& text) override {
        const KvPoint o = GetViewportOrg();
        texts.push_back({x + o.x, y + o.y, text, text_colour(), font()});
    }
    std::vector<Text> texts;
};

// The object's panel for a view, added to the group: the one visual added
// when it is a scroll window, else null.
ScrollDecorator* panel_scroll_window(CDocOb& object, ListBox& group, int32_t view);

}  // namespace gui_test
