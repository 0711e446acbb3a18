/*
 * Shows a container as a surface of child visuals over a skin background, and keeps the two in
 * step. The container's notifications drive most changes: children are added, removed or reopened,
 * the skin is reloaded, and scroll positions are written back to the container. Background loading
 * is kept apart from painting, so a paint only draws what Open or a skin change prepared. Commands
 * go to the container or to the about dialog, which the view stops before it is destroyed.
 */
#include "gui/my_view.h"

#include <vector>

#include "document/container.h"
#include "document/document_link.h"
#include "document/patch_document.h"
#include "gui/dialogs/dlg_vst_about.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/skins/skin_info.h"
#include "gui/widgets/tab_box_wnd.h"
#include "gui/wnd_ob.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/gdi_bitmap.h"
#include "platform/menu.h"
#include "platform/system_colours.h"
#include "platform/wnd.h"

namespace {
// The start of the tile grid at or before a coordinate (floor to a multiple).
int32_t tile_start(int32_t at, int32_t step) {
    // The remainder of a negative number is negative in C++, so it is lifted into range: for -5
    // with step 32 it goes from -5 to 27, and the result is -32.
    int32_t r = at % step;
    if (r < 0) r += step;
    return at - r;
}
}  // namespace

void draw_panel_background(CDC& dc, CAnimBitmap& image, bool tiled) {
    const GdiBitmap* bitmap = image.GetGdiBitmap();
    if (!bitmap) return;
    const int32_t w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return;
    const KvRect b = dc.GetClipBox();
    if (!tiled) {
        dc.DrawBitmap(*bitmap, 0, 0, w, h, 0, 0);
        const uint32_t window = system_colour(KV_COLOR_WINDOW);
        // The image covers only its own area at the origin; the rest of the clip box is filled in
        // two strips, below it and to its right, which do not overlap.
        if (h < b.bottom) dc.FillSolidRect({b.left, h, b.right, b.bottom}, window);
        if (w < b.right) dc.FillSolidRect({w, 0, b.right, h}, window);
        return;
    }
    // Starting on the grid and not at the clip edge keeps the pattern aligned between partial
    // repaints.
    for (int32_t x = tile_start(b.left, w); x < b.right; x += w)
        for (int32_t y = tile_start(b.top, h); y < b.bottom; y += h) dc.DrawBitmap(*bitmap, x, y, w, h, 0, 0);
}

CMyView::CMyView() { SetFlags(VF_OWNED | VF_FILL_HEIGHT | VF_FILL_WIDTH, true); }

CMyView::~CMyView() {
    // The dialog ends first, then listening stops, so the container cannot notify the view while
    // it closes and deletes its children.
    about_.Stop();
    if (container_) container_->RemoveListener(this);
    container_ = nullptr;
    Close();
    delete_owned_children();
}

void CMyView::SetContainer(CContainer* container) {
    // Leaves the old container before joining the new one; null just detaches.
    if (container_) container_->RemoveListener(this);
    container_ = container;
    if (container_) container_->AddListener(this);
}

int32_t CMyView::GetGridSize() {
    DocumentLink* doc = GetDocument();
    ApplicationLink* app = doc ? doc->Application() : nullptr;
    return app ? app->GetGridSize() : 1;
}

SkinInfo* CMyView::GetSkin() {
    // Only the panel view uses the container's own skin; other views take the inherited one.
    if (container_ && GetViewId() == VIEW_PANEL) return container_->GetSkin();
    return CPaintObject::GetSkin();
}

void CMyView::LoadBackground() {
    if (GetViewId() != VIEW_PANEL) return;
    SkinInfo* skin = GetSkin();
    // The reference returned by GetBitmap is adopted, so RefPtr releases it without adding
    // another. A missing skin or bitmap leaves null, which clears the background.
    RefPtr<CAnimBitmap> image = RefPtr<CAnimBitmap>::adopt(skin ? skin->GetBitmap("background") : nullptr);
    if (image.get() != background_.get()) background_ = image;
    // The GDI bitmap now, so that painting never converts pixels.
    if (background_) background_->GetGdiBitmap();
}

void CMyView::Open() {
    LoadBackground();
    // Tabbed boxes take their members before anything opens.
    take_tab_box_members(*this);
    CPaintObject::Open();
}

void CMyView::DrawSelf(CDC& dc) {
    if (!IsOpen()) return;
    // With no usable image the plain tile background is painted instead.
    if (!background_ || !background_->has_pixels()) {
        FillTileBackground(dc);
        return;
    }
    draw_panel_background(dc, *background_.get(), background_->response() != 1);
}

CVisualOb* CMyView::child_showing(CDocOb* object) {
    // Returns the first match only; an object is expected to have one visual directly in this
    // view.
    for (CVisualOb* c : children_)
        if (c->GetDocOb() == object) return c;
    return nullptr;
}

void CMyView::Notify(Notifier* source, int32_t code, intptr_t arg) {
    CPaintObject::Notify(source, code, arg);
    switch (code) {
        case NC_GOING_AWAY:
            // Cleared so that neither the destructor nor SetContainer calls RemoveListener on a
            // container that has gone.
            if (container_ && source == static_cast<Notifier*>(container_)) container_ = nullptr;
            break;
        case NC_SCROLL_ORIGIN:
            if (container_ && arg) {
                const KvPoint& o = *notify_arg_as<KvPoint>(arg);
                // The origin is stored per view kind, so each kind of view keeps its own scroll
                // position.
                container_->SetViewOrigin(GetViewId(), o.x, o.y);
            }
            break;
        case NC_STRUCTURE:
            if (CVisualOb* c = child_showing(notify_arg_as<CDocOb>(arg)); c && c->IsOpen()) {
                // Reopening lets the visual rebuild itself for the changed object; a closed one is
                // left alone, as it has nothing to refresh.
                c->Close();
                c->Open();
                c->BringToTop();
            }
            break;
        case NC_CHILD_GONE:
            if (CVisualOb* c = child_showing(notify_arg_as<CDocOb>(arg))) {
                // Unlinked before deletion, so the child list never holds a dangling pointer.
                RemoveChild(c);
                delete c;
            }
            break;
        case NC_CHILD_ADDED: {
            // Additions from another source are ignored, since only objects of this container
            // belong here.
            if (!container_ || source != static_cast<Notifier*>(container_)) break;
            auto* object = notify_arg_as<CDocOb>(arg);
            if (CVisualOb* v = object ? object->CreateView(GetViewId()) : nullptr) {
                AddChild(v);
                // Same order as in Open: a tab box takes its members before it opens. The visual
                // is moved inside only after opening.
                if (auto* tabs = dynamic_cast<CTabBoxWnd*>(v)) tabs->TakeMembers(*this);
                v->Open();
                KeepChildInside(v);
            }
            break;
        }
        case NC_SKIN: {
            LoadBackground();
            // The open children are gathered first, so the loop that reopens them does not walk
            // children_ while Close and Open run.
            std::vector<CVisualOb*> open;
            for (CVisualOb* c : children_)
                if (c->IsOpen()) open.push_back(c);
            for (CVisualOb* c : open) {
                c->Close();
                c->Open();
            }
            InvalidateAll();
            break;
        }
        case NC_REPAINT: InvalidateAll(); break;
        default: break;
    }
}

void CMyView::HandleLButtonDown(uint32_t, int32_t, int32_t) {
    if (CVisualOb* p = GetParent()) p->OnChildActivated(this);
}

std::string CMyView::AboutText() {
    auto* doc = dynamic_cast<CKelvortanDocBase*>(GetDocument());
    return doc ? doc->about_text() : std::string();
}

void CMyView::FillContextMenu(CMenu& menu, int32_t, int32_t) {
    // The item appears only when there is text, the same condition ShowAbout checks again.
    if (!AboutText().empty()) menu.AppendItem(kAboutCommand, "About...");
}

void CMyView::OnCommand(int32_t id, int32_t x, int32_t y) {
    switch (id) {
        case kAboutCommand: ShowAbout(); return;
        case 34915:
        case 34917:
            if (container_) container_->OnCommand(id);
            return;
        case kPasteCommand:
            // The pointer position goes along, so the paste knows the place and the view kind it
            // was asked for in.
            if (container_) container_->Paste(x, y, GetViewId());
            return;
        default: CPaintObject::OnCommand(id, x, y); return;
    }
}

void CMyView::ShowAbout() {
    std::string text = AboutText();
    // A second request while the dialog is running does nothing.
    if (text.empty() || about_.running()) return;
    CWnd* window = GetWnd();
    void* parent = window ? window->GetSafeHwnd() : nullptr;
    // The function owns its copy of the text and captures the window handle, not the view, so
    // building the dialog does not reach back into this object.
    about_.Start([parent, text = std::move(text)] {
        auto dialog = std::make_unique<dlg_vst_about>(parent);
        dialog->set_text(text);
        return std::unique_ptr<CDialog>(std::move(dialog));
    });
}
