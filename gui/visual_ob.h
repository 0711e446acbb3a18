#pragma once
// The base of everything the panel shows: a node of the visual tree bound to
// the document object it shows. It holds the tree links, the rectangle (kept
// by the document object per view, or by the visual itself without one), a
// flag word and a tab index, and gives the default behaviour of every
// visual: opening and closing a subtree, hit testing, coordinate conversion,
// presses with double-click detection, dragging of selected siblings, focus
// and Tab order, the key target, context menus, commands and reactions to
// document notifications. GUI thread only.
//
// A visual's rectangle is in its parent's content coordinates. A visual that
// shows its content shifted answers a scroll origin: a child at content
// position p shows at p minus the origin. Points handed to ClientToScreen,
// FindVisualAt and MapPointTo are content points (the same as the visual's
// own points unless it has a scroll origin).
#include <cstdint>
#include <memory>
#include <string>

#include "common/geometry.h"
#include "document/notifier.h"
#include "gui/it_visual_ob.h"

class CDC;
class CDocOb;
class CMenu;
class CWnd;
class CWndOb;
class DocumentLink;
class SkinInfo;
class generic_parameter;

enum VisualFlag : uint32_t {
    VF_BUTTON_FACE = 0x2,
    VF_CENTRE = 0x4,
    VF_OPEN = 0x8,
    VF_FILL_WIDTH = 0x10,
    VF_THICK_BORDER = 0x20,
    VF_INPUT_DISABLED = 0x40,
    VF_HIT_CHILDREN_MENU_UP = 0x80,
    VF_OWNED = 0x100,
    VF_SELECTABLE = 0x400,
    VF_FILL_HEIGHT = 0x800,
    VF_AUTO_DETACH = 0x1000,
    VF_MENU_UP = 0x2000,
    VF_TOOLTIP = 0x4000,
    VF_HIT_CHILDREN = 0x20000,
    VF_INVALIDATE_ON_MOVE = 0x40000,
    VF_PARENT_TOOLTIP = 0x80000,
    VF_VIEW = 0x100000,
    VF_AUTO_SIZE = 0x200000,
};

// Command ids of the enumerated popup: the item of value i is kEnumMenuFirst + i.
constexpr int32_t kEnumMenuFirst = 34927;
// The ids the views route to the menu target end there (34927 to 35126).
constexpr int32_t kEnumMenuItems = 200;
// Insert-module commands, never handed to a document object.
constexpr int32_t kInsertCommandFirst = 32908;
constexpr int32_t kInsertCommandLast = 33908;

constexpr uint32_t kDoubleClickMs = 200;

class CVisualOb : public Notifiable {
public:
    explicit CVisualOb(CDocOb* document_object = nullptr);
    // With flag 0x1000 and a parent: out of the parent's list. Every
    // process-wide pointer to this visual is cleared.
    ~CVisualOb() override;
    CVisualOb(const CVisualOb&) = delete;
    CVisualOb& operator=(const CVisualOb&) = delete;

    // ---- virtual operations, in slot order
    virtual void Notify(Notifier* source, int32_t code, intptr_t arg);
    virtual KvPoint GetScrollOrigin() { return {}; }
    virtual std::string GetToolTipText();
    virtual int32_t GetGridSize() { return 1; }
    virtual CWnd* GetWnd();
    virtual SkinInfo* GetSkin();
    virtual it_visual_ob* CreateChildIterator() { return new it_visual_ob_list_empty; }
    virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    virtual void OnChar(uint32_t character, uint32_t repeat, uint32_t flags) {}
    virtual void OnKillFocus();
    virtual KvPoint ClientToScreen(int32_t x, int32_t y);
    virtual void SetCapture();
    virtual int32_t GetViewId();
    virtual void MoveBy(int32_t dx, int32_t dy);
    virtual void AcceptDrop(CVisualOb* source) {}
    virtual void DropSelectionAt(KvPoint point);
    virtual void OnChildActivated(CVisualOb* child);
    virtual void OnChildReleased(CVisualOb* child);
    virtual void OnLButtonDown(uint32_t flags, int32_t x, int32_t y) { MouseDownCommon(flags, x, y); }
    virtual void OnLButtonUp(uint32_t flags, int32_t x, int32_t y);
    virtual void OnMouseMove(uint32_t flags, int32_t x, int32_t y);
    virtual void OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {}
    virtual void Paint(CDC& dc) {}
    virtual void BringToTop();
    virtual void SetFocus();
    virtual CDocOb* GetDocOb() { return doc_; }
    virtual void SetDocOb(CDocOb* object) { doc_ = object; }
    virtual void SetSelected(bool selected);
    virtual bool IsSelected();
    virtual void FillContextMenu(CMenu& menu, int32_t x, int32_t y);
    virtual void OnCommand(int32_t id, int32_t x, int32_t y);
    virtual void OnAncestorMoved(int32_t dx, int32_t dy);
    virtual void Close();
    virtual void Open();
    virtual void SetRect(const KvRect& rect);
    virtual KvRect GetRect();
    virtual KvRect GetClientRect() { return {}; }
    virtual int32_t GetLayer() { return 100; }
    // `point` is in this visual's own space; a container that hit-tests its
    // children turns it into a content point in place.
    virtual bool HitTest(KvPoint& point);
    virtual void Invalidate(const KvRect& rect) {}
    virtual KvSize GetPreferredSize() { return {10, 10}; }
    virtual void AddChild(CVisualOb* child, bool at_front = false);
    virtual void RemoveChild(CVisualOb* child);
    virtual void OnChildResized(CVisualOb* child);

    // ---- non-virtual
    uint32_t flags() const { return flags_; }
    bool HasFlag(uint32_t mask) const { return (flags_ & mask) != 0; }
    void SetFlags(uint32_t mask, bool on);
    bool IsOpen() const { return HasFlag(VF_OPEN); }
    CVisualOb* GetParent() const { return parent_; }
    int32_t tab_index() const { return tab_index_; }
    void set_tab_index(int32_t index) { tab_index_ = index; }

    // Clears the child's 0x1000 after adding it at the tail; returns it.
    CVisualOb* ClearAutoDetach(CVisualOb* child);
    // Sets the child's 0x100 (the parent deletes it when it closes) and adds it.
    CVisualOb* AddOwnedChild(CVisualOb* child, bool at_front = false);
    // Moves the rectangle without snapping.
    void OffsetBy(int32_t dx, int32_t dy);
    // Moves every child by one amount so that their smallest left and top
    // become 0.
    void ShiftChildrenToOrigin();
    // A content point of this visual as a content point of `target`.
    KvPoint MapPointTo(CVisualOb* target, KvPoint point);
    // The deepest, front-most visual under a content point; this visual when
    // no child is hit.
    CVisualOb* FindVisualAt(KvPoint point);
    CWndOb* GetParentWndOb();
    // The document of the nearest visual upward that has a document object.
    DocumentLink* GetDocument();
    void TabToNext(bool forward);
    // Tab (9) moves backward with Shift held, else forward; Enter (13)
    // forward. False for other characters.
    bool HandleTabKey(uint32_t character);
    void MouseDownCommon(uint32_t flags, int32_t x, int32_t y);
    // One item per value 0..maximum of the parameter's list (at most
    // kEnumMenuItems), ids from kEnumMenuFirst; x, y in screen coordinates.
    void PopupEnumMenu(int32_t x, int32_t y, generic_parameter& parameter);
    void ShowContextMenu(KvPoint screen, KvPoint point);
    void KeepChildInside(CVisualOb* child);
    void KeepSelectedChildrenInside();
    void MoveSelectedChildren(int32_t dx, int32_t dy);
    // Right and bottom of the union of the children's rectangles.
    KvPoint GetChildrenExtent();

protected:
    // Notifiable: what the document objects call (on the GUI thread only).
    void OnNotify(Notifier* source, int32_t code, intptr_t arg) override { Notify(source, code, arg); }
    bool RunsOnGuiThread() const override { return true; }
    // Deletes the children with flag 0x100 that are still linked (for the
    // destructors of containers, after Close).
    void delete_owned_children();
    // The notifier of the bound document object, or null.
    Notifier* doc_notifier() const;
    void listen_to_document();
    void stop_listening_to_document();
    // Walks the children from the head (or the tail).
    template <class F>
    void for_each_child(F&& f, bool from_tail = false) {
        std::unique_ptr<it_visual_ob> it(CreateChildIterator());
        if (from_tail) {
            for (it->Last(); !it->IsDone(); it->Prev()) f(it->Current());
        } else {
            for (it->First(); !it->IsDone(); it->Next()) f(it->Current());
        }
    }

private:
    KvRect rect_{};
    CDocOb* doc_ = nullptr;
    uint32_t flags_ = VF_AUTO_DETACH;
    CVisualOb* parent_ = nullptr;
    int32_t tab_index_ = -1;
    Notifier* listening_ = nullptr;  // the document notifier this visual listens to
};
