// The status panel of the SoundFont documents: texts in the "tty" font on
// black, menu arrows at the right edge, clicks on "[LOAD]", the on/off
// switch and the arrows.
#include "gui/skins/scoped_skin_font.h"
#include "gui/visual_ob.h"
#include "gui/visual_state.h"
#include "panels/soundfont_document.h"
#include "platform/dc.h"
#include "platform/menu.h"

namespace {

// Each arrow is a downward triangle: for row 15 its corners are (92, 15), (100, 15) and (96, 19).
constexpr int32_t kArrowLeft = 92;
constexpr int32_t kArrowRight = 100;
constexpr int32_t kArrowTip = 96;
constexpr int32_t kArrowDepth = 4;

// Each colour byte halved.
uint32_t half_colour(uint32_t c) { return (c >> 1) & 0x7F7F7Fu; }

}  // namespace

std::vector<int32_t> Ctl_Soundfont_base::MenuRows() {
    // Each row lies 3 pixels below the top of its text line at 0, 12 or 24. HitTest pairs the rows
    // with the menu kinds by position, so their order matters.
    if (IsMultiChannel()) return {3, 15, 27};
    return {15, 27};
}

void Ctl_Soundfont_base::Paint(CWnd* window, CDC& dc) {
    auto* visual = dynamic_cast<CVisualOb*>(window);
    dc.FillSolidRect({0, 0, kPanelWidth, kPanelHeight}, 0x000000);
    // A window that is not a CVisualOb has no skin to offer, so null is passed.
    ScopedSkinFont font(visual ? visual->GetSkin() : nullptr, dc, "tty", 0);
    const uint32_t colour = font.colour();
    for (const status_text& t : StatusTexts()) {
        // A negative colour stands for the font's own colour.
        dc.SetTextColor(t.colour < 0 ? colour : static_cast<uint32_t>(t.colour));
        dc.TextAt(t.x, t.y, t.text);
    }
    dc.SetTextColor(colour);
    for (const int32_t y : MenuRows()) {
        const KvPoint arrow[3] = {{kArrowLeft, y}, {kArrowRight, y}, {kArrowTip, y + kArrowDepth}};
        dc.Polygon(arrow, 3, colour, half_colour(colour));
    }
    font.Restore();
}

void Ctl_Soundfont_base::LButtonDown(CWnd* window, uint32_t, int32_t, int32_t) {
    // The press only selects the module; what was clicked is decided on release.
    if (auto* visual = dynamic_cast<CVisualOb*>(window)) visual->SetSelected(true);
}

void Ctl_Soundfont_base::LButtonUp(CWnd* window, uint32_t flags, int32_t x, int32_t y) {
    const click_target t = HitTest(x, y);
    auto* visual = dynamic_cast<CVisualOb*>(window);
    switch (t.action) {
        case click_action::none: return;
        case click_action::toggle_channel: ToggleEditingChannel(); return;
        case click_action::load:
            // The dialog needs the mouse: the press ends first.
            if (visual) visual->OnLButtonUp(flags, x, y);
            BrowseAndLoad();
            return;
        case click_action::menu: {
            if (!visual) return;
            visual->OnLButtonUp(flags, x, y);
            // Must be set before the menu opens, because OnCommand uses the kind to interpret the
            // chosen id.
            SetMenuKind(t.menu);
            CMenu menu;
            BuildMenu(t.menu, menu);
            // The menu opens at the tip column of the arrow that was clicked, in screen
            // coordinates.
            const KvPoint at = visual->ClientToScreen(kArrowTip, t.menu_y);
            visual_state().menu_target = visual;
            menu.TrackPopupMenu(at.x, at.y, visual->GetWnd());
            return;
        }
    }
}
