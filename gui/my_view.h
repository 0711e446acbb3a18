#pragma once
// The panel root: a windowless visual bound to the container whose panel it
// shows. It paints the panel's background from the skin image "background"
// (tiled, or drawn once when its description says "tiled false"), holds one
// child visual per child document object, keeps them in step with the
// container's notifications, and offers "About..." when the patch has an
// about text.
#include <string>

#include "gui/paint_object.h"
#include "gui/skins/reference_counted.h"
#include "platform/dialog_thread.h"

class CAnimBitmap;
class CContainer;

class CMyView : public CPaintObject {
public:
    static constexpr int32_t kAboutCommand = 34923;
    // Pastes the clipboard's objects into the container at the point.
    static constexpr int32_t kPasteCommand = 34919;

    CMyView();
    // Stops listening, ends an open about box, closes.
    ~CMyView() override;

    // Binds the root to the container and listens to it.
    void SetContainer(CContainer* container);
    CContainer* container() const { return container_; }

    // ---- visual
    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    int32_t GetGridSize() override;
    SkinInfo* GetSkin() override;
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children_); }
    void OnChildActivated(CVisualOb*) override {}
    void OnChildReleased(CVisualOb*) override {}
    void FillContextMenu(CMenu& menu, int32_t x, int32_t y) override;
    void OnCommand(int32_t id, int32_t x, int32_t y) override;
    void Open() override;
    KvSize GetPreferredSize() override { return {6000, 6000}; }
    void DrawSelf(CDC& dc) override;
    void HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) override;

    // The about box on a worker thread of its own, with the view's window as
    // its parent; nothing when the patch has no about text (or one is open).
    void ShowAbout();
    // The document's about text; empty without one.
    std::string AboutText();
    // Takes the "background" image of the skin (panel view only).
    void LoadBackground();

    CAnimBitmap* background() const { return background_.get(); }
    const DialogThread& about_box() const { return about_; }

private:
    CVisualOb* child_showing(CDocOb* object);

    VisualList children_;
    CContainer* container_ = nullptr;
    RefPtr<CAnimBitmap> background_;
    DialogThread about_;
};

// The background drawn into a context whose clip box is the area to paint:
// tiled from the clip box's top-left tile, or, when `tiled` is false, one
// copy at 0,0 with the rest of the clip box in the window colour.
void draw_panel_background(CDC& dc, CAnimBitmap& image, bool tiled);
