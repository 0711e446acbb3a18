#include "tests/gui/gui_fixtures.h"

#include "platform/dc.h"
#include "platform/system_colours.h"

namespace gui_test {

void ColourBox::DrawSelf(CDC& dc) { dc.FillSolidRect(GetClientRect(), colour); }

void ClipProbe::DrawSelf(CDC& dc) {
    clips.push_back(dc.GetClipBox());
    ColourBox::DrawSelf(dc);
}

uint32_t rgb(uint32_t bgr) { return swap_red_blue(bgr) & 0xFFFFFFu; }

}  // namespace gui_test
