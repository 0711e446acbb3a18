/*
 * Builds a three-column grid once, at construction, by walking the document's parameter iterator.
 * Row 0 holds the titles and stands alone when there is no document. Drawing lays down the
 * background first and then runs the group's own drawing, because the fill would otherwise cover
 * it.
 */
#include "hosting/control_client_vst1.h"

#include <memory>
#include <string>

#include "document/doc_ob.h"
#include "document/generic_parameter.h"
#include "gui/text_label.h"
#include "gui/widgets/param_msg_map.h"
#include "gui/wnd_ob.h"

namespace {

constexpr uint32_t kBlack = 0x000000;

CMyTextLabel* black_label(const std::string& text) {
    auto* label = new CMyTextLabel(text, {}, true);
    label->SetTextColor(kBlack);
    label->SetFlags(VF_OWNED, true);
    return label;
}

// The name match is exact, so a parameter called "program" in lower case still gets a row.
bool left_out(generic_parameter& p) {
    if (!p.IsPerProgram()) return true;
    const std::string name = p.GetName();
    return name == "Program" || name == "Program Name";
}

}  // namespace

CControlClient_vst1::CControlClient_vst1(CDocOb* document) {
    SetFlags(VF_OWNED, true);
    AddChildAt(black_label("Name"), 0, 0);
    AddChildAt(black_label("Value"), 0, 1);
    AddChildAt(black_label("Units"), 0, 2);
    if (!document) return;
    int32_t row = 1;
    int32_t control_id = 0;
    std::unique_ptr<ParameterIterator> it(document->IterateParameters());
    for (it->First(); !it->IsDone(); it->Next()) {
        generic_parameter* p = it->Current();
        if (!p || left_out(*p)) continue;
        CVisualOb* control = p->create_default_control();
        if (control) {
            // The numbering counts controls, not rows: a row with only a name uses no number.
            control->set_tab_index(control_id++);
            AddChildAt(control, row, 1);
            AddChildAt(black_label(p->GetUnitText()), row, 2);
        } else if (!p->IsNameEditable()) {
            // The row number is not advanced here, so a skipped parameter leaves no gap in the
            // grid.
            continue;
        }
        // The name through a view of it, so that a renamed parameter shows.
        auto* name = new ParamMsgMap(p, ParamMsgMap::kName);
        AddOwnedChild(name);
        if (CVisualOb* shown = name->create_default_control()) AddChildAt(shown, row, 0);
        ++row;
    }
}

CControlClient_vst1::~CControlClient_vst1() { CPaintObject::Close(); }

void CControlClient_vst1::DrawSelf(CDC& dc) {
    FillTileBackground(dc);
    CGroup::DrawSelf(dc);
}
