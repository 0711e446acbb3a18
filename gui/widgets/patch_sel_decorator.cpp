/*
 * Builds a strip of program controls and lays it out above a decorated panel. The constructor adds
 * the program, name and channel items only when the module has the matching parameter, the file
 * and copy buttons in any case. Strip items and panel share cells_, told apart by their row, and
 * flow() walks that list in the order of adding. GetPreferredSize and SetRect both rely on flow(),
 * so the height asked for and the layout follow the same wrapping rule.
 */
#include "gui/widgets/patch_sel_decorator.h"

#include <algorithm>

#include "document/cug_with_patches.h"
#include "gui/bmp_ctrl.h"
#include "gui/text_button.h"
#include "gui/text_label.h"
#include "gui/widgets/control_mapper_menu.h"
#include "gui/widgets/my_edit.h"
#include "gui/wnd_ob.h"

namespace {
constexpr uint32_t kButtonTextColour = 0x6464;

// The second lookup runs only when the first finds nothing, so a match of the first kind wins.
generic_parameter* find_parameter(CUG_with_patches& module, const char* name) {
    generic_parameter* p = module.FindParameter(name, false);
    return p ? p : module.FindParameter(name, true);
}
}  // namespace

CPatchSelDecorator::CPatchSelDecorator(CUG_with_patches& module) {
    SetFlags(VF_OWNED | VF_HIT_CHILDREN_MENU_UP, true);
    set_tab_index(1);
    if (find_parameter(module, "Program")) {
        add_item(new CMyBmpCtrl("arrow_left", new control_mapper_bmc_menu(MMT_PREVIOUS_PROGRAM, &module)));
        add_item(new CMyBmpCtrl("arrow_right", new control_mapper_bmc_menu(MMT_NEXT_PROGRAM, &module)));
    }
    if (generic_parameter* name = find_parameter(module, "Program Name")) {
        CVisualOb* edit = name->create_default_control();
        // Only an edit box is given the width of 15 characters; another kind of control keeps its
        // own.
        if (auto* e = dynamic_cast<CMyEdit*>(edit)) e->SetWidthChars(15);
        if (edit) add_item(edit);
        add_item(new CMyBmpCtrl("drop_down", new control_mapper_bmc_menu(MMT_PROGRAM_LIST, &module)));
    }
    if (generic_parameter* channel = find_parameter(module, "Channel")) {
        // Label and control share a group, so that the flow cannot wrap between them.
        auto* group = new CGroup;
        auto* label = new CMyTextLabel("Chan", {}, true);
        label->SetTextColor(0);
        label->SetFlags(VF_OWNED, true);
        group->AddChildAt(label, 0, 0);
        group->AddChildAt(channel->create_default_control(), 0, 1);
        add_item(group);
    }
    auto* file_mapper = new control_mapper_bmc_menu(MMT_FILE_MENU, &module);
    auto* file = new CMyTextButton("FILE", {}, kButtonTextColour, kButtonTextColour, file_mapper);
    // The button takes the mapper in its constructor, so the mapper can learn its anchor only
    // afterwards.
    file_mapper->set_anchor(file);
    file->SetTransparent(true);
    file->SetTextColor(kButtonTextColour);
    add_item(file);
    auto* copy = new CMyTextButton(" COPY", {}, kButtonTextColour, kButtonTextColour,
                                   new control_mapper_bmc_menu(MMT_COPY_PROGRAMS, &module));
    copy->SetTransparent(true);
    copy->SetTextColor(kButtonTextColour);
    add_item(copy);
}

CPatchSelDecorator::~CPatchSelDecorator() {
    Close();
    // Done here because children_ is a member of this class and no longer exists when the base
    // destructor runs.
    delete_owned_children();
    cells_.clear();
}

void CPatchSelDecorator::add_item(CVisualOb* item) {
    if (!item) return;
    // Tab index and column are the same running number, so the tab order follows the order of
    // adding. An item left out takes no number.
    item->set_tab_index(next_column_);
    item->SetFlags(VF_OWNED, true);
    AddChildAt(item, 0, next_column_++);
}

void CPatchSelDecorator::AddChildAt(CVisualOb* child, int32_t row, int32_t column) {
    if (!child) return;
    CVisualOb::AddChild(child, false);
    child->SetFlags(VF_AUTO_DETACH, false);
    cells_.push_back({child, row, column});
}

void CPatchSelDecorator::SetSpacing(int32_t column_gap, int32_t row_gap) {
    column_gap_ = column_gap;
    row_gap_ = row_gap;
}

void CPatchSelDecorator::RemoveChild(CVisualOb* child) {
    CVisualOb::RemoveChild(child);
    // flow() and panel() use these pointers, so a removed child must leave this list as well.
    std::erase_if(cells_, [&](const group_item& g) { return g.visual == child; });
}

void CPatchSelDecorator::SetFocus() {
    // The strip takes the focus itself only when no child in the tab order does.
    if (!focus_tab_child(*this)) CPaintObject::SetFocus();
}

void CPatchSelDecorator::DrawSelf(CDC& dc) { FillTileBackground(dc); }

CVisualOb* CPatchSelDecorator::panel() const {
    for (const group_item& g : cells_)
        if (g.row == 1) return g.visual;
    return nullptr;
}

// At width 100 without a gap, items 60, 30 and 40 wide and 20 high go to x = 0 and 60, and the
// third, which would end at 130, to x = 0 on the next line. Centred in its 24 pixels it spans 26
// to 46, so 46 is returned.
int32_t CPatchSelDecorator::flow(int32_t width, bool place) {
    int32_t x = 0, line_top = 0, bottom = 0;
    for (const group_item& g : cells_) {
        if (g.row != 0) continue;
        const KvSize s = g.visual->GetPreferredSize();
        if (x + s.cx > width) {
            line_top += kLineHeight;
            x = 0;
        }
        const int32_t top = line_top + (kLineHeight - s.cy) / 2;
        if (place) g.visual->SetRect({x, top, x + s.cx, top + s.cy});
        x += s.cx + column_gap_;
        bottom = std::max(bottom, top + s.cy);
    }
    return bottom;
}

// The panel alone decides the width; the strip is measured at that width without moving an item.
KvSize CPatchSelDecorator::GetPreferredSize() {
    CVisualOb* p = panel();
    const KvSize ps = p ? p->GetPreferredSize() : KvSize{0, 0};
    return {ps.cx, ps.cy + flow(ps.cx, false)};
}

void CPatchSelDecorator::SetRect(const KvRect& rect) {
    const KvRect old = GetRect();
    // Children are placed relative to this object, so a mere move needs no new layout.
    if (old.Width() == rect.Width() && old.Height() == rect.Height()) {
        CPaintObject::SetRect(rect);
        return;
    }
    CPaintObject::SetRect(rect);
    const int32_t bottom = flow(rect.Width(), true);
    if (CVisualOb* p = panel()) p->SetRect({0, bottom, rect.Width(), rect.Height()});
}
