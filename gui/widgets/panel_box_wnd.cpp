/*
 * Draws a titled frame from pieces of one skin picture, which holds the frame at its top left, the
 * horizontal line pieces below it and the vertical ones to its right. Open fetches the picture,
 * and panel_box_frame_of derives the measures and rejects a picture too small for the cuts.
 * DrawSelf then sets the corners, the title between two line ends, and the straight runs that fill
 * what is left.
 */
#include "gui/widgets/panel_box_wnd.h"

#include <algorithm>

#include "document/panel_box.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_info.h"
#include "platform/dc.h"

namespace {
constexpr const char* kImage = "lines";
constexpr const char* kFont = "panel_group";
}  // namespace

// A picture of 44 by 44 with a frame of 40 by 40 and e = 5 gives k = 4 and is valid: the
// horizontal pieces end at row 40 + 4 = 44. One row less in the picture and it fails.
panel_box_frame panel_box_frame_of(int32_t iw, int32_t ih, int32_t fw, int32_t fh, int32_t e) {
    panel_box_frame f{fw, fh, iw - fw, e, false};
    // Corners reach one pixel past half the frame; line pieces lie below
    // the frame (k high) and to its right (k wide).
    f.valid = fw > 0 && fh > 0 && f.k > 0 && e >= 0 && 2 * e <= fw && 2 * e <= fh && fh + f.k <= ih &&
              2 * (fw / 2) + 1 <= iw && 2 * (fh / 2) + 1 <= ih;
    return f;
}

CPanelBoxWnd::CPanelBoxWnd(CPanelBox2* box) : CPaintObject(box) {
    SetFlags(VF_HIT_CHILDREN | VF_SELECTABLE | 0x200 | VF_OWNED | VF_THICK_BORDER, true);
    if (box) CPaintObject::SetSelected(box->IsSelected());
}

CPanelBoxWnd::~CPanelBoxWnd() { Close(); }

void CPanelBoxWnd::Open() {
    SkinInfo* skin = GetSkin();
    image_ = RefPtr<CAnimBitmap>::adopt(skin ? skin->GetBitmap(kImage) : nullptr);
    if (!image_) return;
    if (CDocOb* d = GetDocOb()) SetRect(d->GetRect(GetViewId()));
    CPaintObject::Open();
}

void CPanelBoxWnd::Notify(Notifier* source, int32_t code, intptr_t arg) {
    CPaintObject::Notify(source, code, arg);
    // DrawSelf reads the name afresh, so a new title needs no more than a repaint.
    if (code == NC_NAME) InvalidateAll();
}

void CPanelBoxWnd::DrawSelf(CDC& dc) {
    CAnimBitmap* img = image_.get();
    if (!img) return;
    const panel_box_frame f =
        panel_box_frame_of(img->width(), img->height(), img->frame_size().cx, img->frame_size().cy, img->segment_count());
    if (!f.valid) return;
    const int32_t fw = f.fw, fh = f.fh, k = f.k, e = f.e;
    SkinInfo* skin = GetSkin();
    const int32_t ch = (skin ? skin->GetFontInfo(kFont) : SkinFontInfo::Fallback()).GetAverageCharSize().cy;
    const KvRect c = GetClientRect();
    const int32_t L = c.left + k / 2, R = c.right - k / 2;
    // With k = 4 and ch = 13 the top line starts 2 + 3 + 3 = 8 pixels down, near the middle of the
    // title drawn at 0. In B the quarters cancel out, which leaves bottom - k / 2.
    const int32_t T = c.top + k / 2 + ch / 4 + ch / 4, B = c.bottom - (k / 2 + ch / 4) + ch / 4;
    const int32_t hw = fw / 2, hh = fh / 2, g = R - hw;
    if (R - L < fw || B - T < fh) return;  // too small for its corners

    img->Draw(dc, L, T, hw, hh, 0, 0);
    img->Draw(dc, g, T, hw, hh, hw + 1, 0);
    img->Draw(dc, L, B - hh, hw, hh, 0, hh + 1);
    img->Draw(dc, g, B - hh, hw, hh, hw + 1, hh + 1);

    int32_t top_start = L + hw;
    const std::string title = GetDocOb() ? GetDocOb()->GetName() : std::string();
    if (!title.empty()) {
        img->Draw(dc, L + hw, T, e, k, fw - e, fh);
        ScopedSkinFont font(skin, dc, kFont, 0);
        dc.SetBkMode(KV_TRANSPARENT);
        // If the corner ends at 20, e is 5 and the title is 60 wide, the left line end covers 20
        // to 24, the text starts at 30, the right line end at 95 and the line goes on from 100.
        const int32_t tx = L + hw + 2 * e;
        dc.TextAt(tx, 0, title);
        const int32_t x1 = tx + dc.GetTextExtent(title).cx + e;
        font.Restore();
        // For a title that is too long the line end stops at the corner; top_start then lies at or
        // past g and the top run draws nothing.
        img->Draw(dc, std::min(g - e, x1), T, e, k, 0, fh);
        top_start = x1 + e;
    }
    const int32_t u = fw - 2 * e;
    // With no straight part between the line ends the loops would never advance.
    if (u > 0) {
        for (int32_t x = top_start; x < g; x += u) img->Draw(dc, x, T, std::min(u, g - x), k, e, fh);
        for (int32_t x = L + hw; x < g; x += u) img->Draw(dc, x, B - k, std::min(u, g - x), k, e, fh);
    }
    const int32_t v = fh - 2 * e;
    if (v > 0) {
        for (int32_t y = T + hh; y < B - hh; y += v) {
            const int32_t h = std::min(v, B - hh - y);
            img->Draw(dc, R - k, y, k, h, fw, e);
            img->Draw(dc, L, y, k, h, fw, e);
        }
    }
}
