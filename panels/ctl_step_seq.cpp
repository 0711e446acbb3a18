/*
 * Lays out a pattern sequencer's controls in nested grids. Open calls build, which asks the
 * document for the default control of each named parameter, and then sizes the whole to its
 * content. Commands from the Clear and Copy buttons are passed on to the sequencer. Without a
 * sequencer nothing is built and the commands do nothing.
 */
#include "panels/ctl_step_seq.h"

#include <memory>

#include "gui/text_label.h"
#include "gui/widgets/my_button.h"
#include "panels/parameter_sequencer.h"
#include "panels/patt_seq.h"

namespace {
CGroup* owned_group() {
    auto* g = new CGroup;
    g->SetFlags(VF_OWNED, true);
    return g;
}
}  // namespace

ctl_step_seq::ctl_step_seq(CPattSeq* sequencer, bool drum_layout) : sequencer_(sequencer), drum_layout_(drum_layout) {
    SetDocOb(sequencer);
}

// Close is called while the object is still a ctl_step_seq, so a virtual call made from it can
// still reach this class's overrides.
ctl_step_seq::~ctl_step_seq() { Close(); }

CDocOb* ctl_step_seq::GetDocOb() { return sequencer_; }

void ctl_step_seq::ClearPattern(int32_t argument) {
    if (sequencer_) sequencer_->ClearPattern(argument != 0);
}

void ctl_step_seq::CopyPatternDialog() {
    if (sequencer_) sequencer_->CopyPatternDialog();
}

// An unknown name gives null, which place ignores, so a missing parameter leaves its cell empty
// instead of failing.
CVisualOb* ctl_step_seq::widget(const char* parameter_name) {
    generic_parameter* p = sequencer_ ? sequencer_->FindParameter(parameter_name, false) : nullptr;
    return p ? p->create_default_control() : nullptr;
}

void ctl_step_seq::label(CGroup& group, const char* text, int32_t row, int32_t column) {
    auto* l = new CMyTextLabel(text, {}, true);
    l->SetFlags(VF_OWNED, true);
    group.AddChildAt(l, row, column);
}

// A negative tab leaves the visual's tab index as it was.
void ctl_step_seq::place(CGroup& group, CVisualOb* visual, int32_t row, int32_t column, int32_t tab) {
    if (!visual) return;
    if (tab >= 0) visual->set_tab_index(tab);
    group.AddChildAt(visual, row, column);
}

// Row 0 holds the captions for columns 2 to 5 and row 1 the fields below them, so a caption and
// its field must keep the same column.
void ctl_step_seq::build_steps(CGroup& b) {
    label(b, "Note", 0, 2);
    label(b, "Vel", 0, 3);
    label(b, "Mod", 0, 4);
    label(b, "Slide", 0, 5);
    label(b, "Step", 1, 0);
    place(b, widget("StepNum"), 1, 1, 1);
    place(b, widget("Note"), 1, 2, 2);
    place(b, widget("Velocity"), 1, 3, 3);
    place(b, widget("Modulation"), 1, 4, 4);
    place(b, widget("Slide"), 1, 5, -1);
}

void ctl_step_seq::build_drums(CGroup& b, CGroup& c) {
    // This is 8. Buttons 0 to 8 fill the first row; button 9 goes to row 1, column 9 - 8 = 1, and
    // button 16 to column 8, so column 0 of the second row stays empty.
    constexpr int32_t half_rows = 17 / 2;
    int32_t row_button = 0, step_button = 0;
    // The sequencer is used unchecked here because Open calls build only when there is one.
    std::unique_ptr<ParameterIterator> it(sequencer_->IterateParameters());
    for (it->First(); !it->IsDone(); it->Next()) {
        auto* p = dynamic_cast<parameter_sequencer*>(it->Current());
        if (!p) continue;
        if (p->kind() == parameter_sequencer::kRowButton) {
            const int32_t k = row_button++;
            if (k <= half_rows)
                place(b, p->create_default_control(), 0, k, k);
            else
                place(b, p->create_default_control(), 1, k - half_rows, k);
        } else if (p->kind() == parameter_sequencer::kStepButton) {
            // Row and step buttons come from one list, so each kind has its own counter. A
            // button's column follows the order of iteration, not a number of its own.
            const int32_t k = step_button++;
            place(c, p->create_default_control(), 0, k, k + 1);
        }
    }
    c.SetSpacing(-2, 0);
}

void ctl_step_seq::build() {
    CGroup* a = owned_group();
    CGroup* b = owned_group();
    place(*this, a, 0, 0, 1);
    place(*this, b, 1, 0, 2);

    place(*a, widget("Beat"), 0, 0, -1);
    label(*a, "BPM", 1, 0);
    place(*a, widget("BPM"), 1, 1, 1);
    label(*a, "Bar", 1, 2);
    place(*a, widget("Bar"), 1, 3, 2);
    place(*a, widget("Mode"), 1, 4, 3);
    label(*a, "Pattern", 2, 0);
    place(*a, widget("Pattern"), 2, 1, 4);
    label(*a, "Steps", 2, 2);
    place(*a, widget("StepCount"), 2, 3, 5);
    CGroup* buttons = owned_group();
    auto* clear = new CMyButton("Clear", {}, new control_mapper_bmc_menu(MMT_CLEAR_PATTERN, sequencer_, this));
    auto* copy = new CMyButton("Copy", {}, new control_mapper_bmc_menu(MMT_COPY_PATTERN, sequencer_, this));
    clear->SetFlags(VF_OWNED, true);
    copy->SetFlags(VF_OWNED, true);
    place(*buttons, clear, 0, 0, 1);
    place(*buttons, copy, 0, 1, 2);
    place(*a, buttons, 2, 4, 6);

    // Both layouts share the top group; the step fields need only the second one, while the drum
    // grid adds a third for its step buttons.
    if (!drum_layout_) {
        build_steps(*b);
        return;
    }
    CGroup* c = owned_group();
    place(*this, c, 2, 0, 3);
    build_drums(*b, *c);
}

void ctl_step_seq::Open() {
    SetFlags(VF_OWNED | 0x200 | VF_SELECTABLE, true);
    SetFlags(VF_HIT_CHILDREN_MENU_UP, false);
    if (sequencer_) build();
    // The document supplies only the top left corner that is used below; its stored width and
    // height are ignored.
    const KvRect r = sequencer_ ? sequencer_->GetRect(GetViewId()) : GetRect();
    CGroup::SetRect({0, 0, 1, 1});
    // Measured after build, with the children in place. A corner at 10, 20 and a preferred size of
    // 200 by 80 give the rectangle 10, 20, 210, 100.
    const KvSize s = GetPreferredSize();
    CGroup::SetRect({r.left, r.top, r.left + s.cx, r.top + s.cy});
    CPaintObject::Open();
}
