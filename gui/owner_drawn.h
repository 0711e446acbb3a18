#pragma once
// Documents that draw their own panel area implement hasOwnerDrawn; the
// panel shows them through one generic child window, CMyOwnerDrawn, which
// hands painting, mouse and key input and the context menu to the
// interface. The document stays the only place that knows how it looks.
//
// The window's size is fixed when it is made (GetSize). The window listens
// to the owner's notifier: a program change (code 28) repaints it. The
// interface forgets its windows when it goes and a window forgets its owner
// when the owner's notifier goes, so either may be destroyed first.
#include <cstdint>
#include <vector>

#include "gui/wnd_ob.h"
#include "platform/wnd.h"

class CDC;
class CMenu;
class CMyOwnerDrawn;
class Notifier;

class hasOwnerDrawn {
public:
    // The notifier of the document that implements the interface.
    explicit hasOwnerDrawn(Notifier* owner_notifier);
    virtual ~hasOwnerDrawn();
    hasOwnerDrawn(const hasOwnerDrawn&) = delete;
    hasOwnerDrawn& operator=(const hasOwnerDrawn&) = delete;

    // ---- in slot order; coordinates are the window's client coordinates
    virtual void LButtonDown(CWnd* window, uint32_t flags, int32_t x, int32_t y) {}
    virtual void LButtonUp(CWnd* window, uint32_t flags, int32_t x, int32_t y) {}
    virtual void MouseMove(CWnd* window, uint32_t flags, int32_t x, int32_t y) {}
    virtual void KeyDown(CWnd* window, uint32_t key, uint32_t repeat, uint32_t flags) {}
    virtual void KeyUp(CWnd* window, uint32_t key, uint32_t repeat, uint32_t flags) {}
    // Draws the whole client area.
    virtual void Paint(CWnd* window, CDC& dc) {}
    virtual void FillContextMenu(CWnd* window, CMenu& menu, int32_t x, int32_t y) {}
    // The wanted size of the window in pixels.
    virtual KvSize GetSize() { return {100, 100}; }

    // A new host window for this interface, added to the group as an owned
    // child and listening to the owner's notifier; returns it.
    CVisualOb* CreateVisual(CVisualOb& parent_group);

    Notifier* owner_notifier() const { return owner_notifier_; }
    // The windows made by CreateVisual that still exist.
    const std::vector<CMyOwnerDrawn*>& visuals() const { return visuals_; }

private:
    friend class CMyOwnerDrawn;
    Notifier* owner_notifier_;
    std::vector<CMyOwnerDrawn*> visuals_;
};

class CMyOwnerDrawn : public CWnd, public CWndOb {
public:
    explicit CMyOwnerDrawn(hasOwnerDrawn* owner);
    // Out of the owner's notifier and list.
    ~CMyOwnerDrawn() override;

    // The window class: CS_PARENTDC, the arrow cursor, the black brush.
    static constexpr uint32_t kControlId = 11;

    // ---- visual
    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void FillContextMenu(CMenu& menu, int32_t x, int32_t y) override;
    void Open() override;
    KvSize GetPreferredSize() override;

    // ---- window
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    void OnPaint(CDC& dc) override;

    hasOwnerDrawn* owner() const { return owner_; }

protected:
    // Listens to the owner's notifier (once).
    void listen_to_owner();

private:
    friend class hasOwnerDrawn;
    void forget_owner();

    hasOwnerDrawn* owner_;
    Notifier* notifier_ = nullptr;  // the owner notifier this window listens to
};
