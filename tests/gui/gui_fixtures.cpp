/*
 * Paints the test boxes, converts colours to the surface's channel order and builds an object's
 * panel inside a list box.
 */
#include "tests/gui/gui_fixtures.h"

#include "gui/scroll_decorator.h"
#include "platform/dc.h"
#include "platform/system_colours.h"

namespace gui_test {

void ColourBox::DrawSelf(CDC& dc) { dc.FillSolidRect(GetClientRect(), colour); }

void ClipProbe::DrawSelf(CDC& dc) {
    clips.push_back(dc.GetClipBox());
    ColourBox::DrawSelf(dc);
}

uint32_t rgb(uint32_t bgr) { return swap_red_blue(bgr) & 0xFFFFFFu; }

ScrollDecorator* panel_scroll_window(CDocOb& object, ListBox& group, int32_t view) {
    group.view_id = view;
    object.AddPropertiesPanel(group);
    // Counts the whole list, so a group that already held a child gives null.
    return group.children.size() == 1 ? dynamic_cast<ScrollDecorator*>(group.children.front()) : nullptr;
}

}  // namespace gui_test
