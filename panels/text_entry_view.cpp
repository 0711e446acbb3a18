// The panel widgets of "Text Entry": an edit of the text, with a browse
// button beside it when the text is a file name.
#include "gui/group.h"
#include "gui/visual_ob.h"
#include "gui/widgets/my_browse_button.h"
#include "gui/widgets/my_edit.h"
#include "panels/text_entry.h"

void Ctl_Text::DecorateView(CVisualOb& group) {
    CUG::DecorateView(group);
    if (group.GetViewId() != VIEW_PANEL) return;
    generic_parameter* self = this;
    auto* edit = new CMyEdit(DT_TEXT);
    edit->SetFlags(VF_OWNED, true);
    edit->SetParameter(self);
    group.SetFlags(VF_THICK_BORDER, true);
    if (!IsFileName()) {
        group.AddOwnedChild(edit);
        return;
    }
    auto* pair = new CGroup;
    pair->SetSpacing(0, 0);
    pair->SetFlags(VF_OWNED | VF_FILL_WIDTH, true);
    auto* browse = new CMyBrowseButton(pair);
    browse->SetFlags(VF_OWNED, true);
    browse->SetParameter(self);
    pair->AddChildAt(edit, 0, 0);
    pair->AddChildAt(browse, 0, 1);
    group.AddOwnedChild(pair);
}
