#pragma once
// A windowless visual: it paints itself into the context of its nearest
// window-backed ancestor (one tile of it at a time), turns the generic mouse
// and key operations into handler slots, keeps its last rectangle so that a
// move repaints exactly the old and the new area, and passes repaint
// requests up until a window takes them.
#include "gui/visual_ob.h"

class CPaintObject : public CVisualOb {
public:
    explicit CPaintObject(CDocOb* document_object = nullptr) : CVisualOb(document_object) {}

    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override { HandleKeyDown(key, repeat, flags); }
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override { HandleKeyUp(key, repeat, flags); }
    void OnChar(uint32_t c, uint32_t repeat, uint32_t flags) override { HandleChar(c, repeat, flags); }
    void OnLButtonDown(uint32_t flags, int32_t x, int32_t y) override { HandleLButtonDown(flags, x, y); }
    void OnLButtonUp(uint32_t flags, int32_t x, int32_t y) override { HandleLButtonUp(flags, x, y); }
    void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override { HandleMouseMove(flags, x, y); }
    void OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) override { HandleLButtonDblClk(flags, x, y); }
    void Paint(CDC& dc) override;
    void SetFocus() override;
    void SetSelected(bool selected) override;
    void Close() override;
    void Open() override;
    void SetRect(const KvRect& rect) override;
    KvRect GetClientRect() override { return GetRect().AtOrigin(); }
    void Invalidate(const KvRect& rect) override;

    // ---- appended handler slots
    virtual void HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) { CVisualOb::OnKeyDown(key, repeat, flags); }
    virtual void HandleKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) { CVisualOb::OnKeyUp(key, repeat, flags); }
    virtual void HandleChar(uint32_t c, uint32_t repeat, uint32_t flags) { HandleTabKey(c); }
    virtual void DrawSelf(CDC& dc) {}
    virtual void HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) { MouseDownCommon(flags, x, y); }
    virtual void HandleLButtonUp(uint32_t flags, int32_t x, int32_t y) { CVisualOb::OnLButtonUp(flags, x, y); }
    virtual void HandleMouseMove(uint32_t flags, int32_t x, int32_t y) { CVisualOb::OnMouseMove(flags, x, y); }
    virtual void HandleLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {}

    void InvalidateAll() { Invalidate(GetClientRect()); }
    void PaintChildren(CDC& dc);
    const KvRect& last_rect() const { return last_rect_; }

private:
    KvRect last_rect_{};
};

// Paints the children of a visual from the tail of its list to the head,
// each whose rectangle the context shows, with the viewport moved to it.
void paint_visual_children(CVisualOb& parent, CDC& dc);

// The same focus step as CPaintObject::SetFocus, for containers that give
// the focus to a child when they can.
void take_paint_focus(CVisualOb& visual);
