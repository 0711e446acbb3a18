/*
 * Builds the whole grid in the constructor: a help button, then one pass per section over a list
 * of parameters collected beforehand, with SectionOf deciding which pass takes a parameter. The
 * add_ functions share row_ as a cursor, so a heading or row must advance it exactly past what it
 * placed. tab_ numbers the editing controls in the order they are added.
 */
#include "gui/widgets/properties_panel.h"

#include <memory>

#include "document/cug.h"
#include "document/doc_ob.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "gui/text_label.h"
#include "gui/widgets/control_mapper_menu.h"
#include "gui/widgets/my_button.h"
#include "gui/widgets/param_msg_map.h"
#include "gui/wnd_ob.h"

namespace {

constexpr const char* kSectionNames[] = {"Module", "Plugs", "Options", "Automation"};
constexpr uint32_t kHeadingColour = 0x966464;

bool never_listed(const std::string& name) { return name == "Title" || name == "Program" || name == "Program Name"; }

}  // namespace

// Later tests override earlier ones. An automatable pin with direction DR_PARAMETER first becomes
// kOptions and then kAutomation, while a name that is never listed beats everything. A hidden pin,
// or one with neither name nor value editable, stays at kNone unless a later test places it.
int32_t CControlClient_properties::SectionOf(generic_parameter& p) {
    int32_t s = kNone;
    if (auto* pin = dynamic_cast<CPlug2*>(&p)) {
        if (!(pin->GetFlags() & IO_HIDDEN) && (p.IsNameEditable() || p.IsValueEditable())) s = kPlugs;
        if (pin->GetDirection() == DR_PARAMETER) s = kOptions;
    } else if (!dynamic_cast<CUG*>(&p)) {
        s = kOptions;
    }
    if (p.IsAutomatable()) s = kAutomation;
    if (never_listed(p.GetName())) s = kNone;
    return s;
}

CControlClient_properties::CControlClient_properties(CDocOb& object) {
    SetHorizontalLines(true);
    SetFlags(VF_OWNED, true);
    auto* help = new CMyButton("Help...", {}, new control_mapper_bmc_menu(MMT_HELP, &object));
    help->SetFlags(VF_OWNED, true);
    // row_ is still 0 here, so the button shares its row with the "Module" heading, two columns to
    // the right.
    AddChildAt(help, 0, kUnits);

    // The parameters once, in iteration order; a walk per section.
    std::vector<generic_parameter*> parameters;
    std::unique_ptr<ParameterIterator> it(object.IterateParameters());
    if (it)
        for (it->First(); !it->IsDone(); it->Next()) parameters.push_back(it->Current());

    bool automatable_seen = false;
    for (int32_t i = kModule; i <= kAutomation; ++i) {
        // The flag is set during the earlier passes, which look at all parameters and not just
        // those they list, so it is settled before the last section. Without an automatable
        // parameter that heading is left out.
        if (i != kAutomation || automatable_seen) add_heading(i);
        if (i == kModule) {
            add_title_row(object);
            continue;
        }
        for (generic_parameter* p : parameters) {
            if (p->IsAutomatable()) automatable_seen = true;
            if (SectionOf(*p) == i) add_parameter_row(*p, i);
        }
    }
}

CControlClient_properties::~CControlClient_properties() { Close(); }

void CControlClient_properties::DrawSelf(CDC& dc) {
    FillTileBackground(dc);
    CGroup::DrawSelf(dc);
}

void CControlClient_properties::add_label(const std::string& text, int32_t row, int32_t column, uint32_t colour,
                                          bool transparent) {
    auto* label = new CMyTextLabel(text, {}, transparent);
    label->SetFlags(VF_OWNED, true);
    if (colour != CMyTextLabel::kCategoryColour) label->SetTextColor(colour);
    AddChildAt(label, row, column);
}

// The module heading takes one row, the others two because of their column captions. With a title
// present, "Module" is on row 0, the title on 1, "Plugs" on 2, its captions on 3 and the first pin
// on 4.
void CControlClient_properties::add_heading(int32_t section) {
    add_label(kSectionNames[section], row_, kLabel, CMyTextLabel::kCategoryColour, false);
    ++row_;
    if (section == kModule) return;
    add_label("Label", row_, kLabel, kHeadingColour, true);
    add_label("Default", row_, kDefault, kHeadingColour, true);
    if (section == kAutomation) {
        add_label("Ctrlr", row_, kCtrlr, kHeadingColour, true);
        add_label("RPN", row_, kRpn, kHeadingColour, true);
    } else {
        add_label("Units", row_, kUnits, kHeadingColour, true);
    }
    ++row_;
}

void CControlClient_properties::add_control(CVisualOb* control, int32_t row, int32_t column, bool tab_stop) {
    // A missing control leaves its cell empty and uses up no tab index.
    if (!control) return;
    if (tab_stop) control->set_tab_index(tab_++);
    AddChildAt(control, row, column);
}

// The map becomes an owned child of the panel, while the control it creates is only returned; the
// caller still has to place it in the grid.
CVisualOb* CControlClient_properties::add_map(generic_parameter& p, int32_t kind) {
    auto* map = new ParamMsgMap(&p, kind);
    AddOwnedChild(map);
    return map->create_default_control();
}

void CControlClient_properties::add_title_row(CDocOb& object) {
    generic_parameter* title = object.FindParameter("Title", false);
    CVisualOb* control = title ? title->create_default_control() : nullptr;
    if (!control) return;
    add_control(control, row_, kDefault, true);
    add_control(add_map(*title, ParamMsgMap::kName), row_, kLabel, false);
    ++row_;
}

// A parameter without a default control still gets a row if its name can be edited. Otherwise the
// function returns before row_ moves, so no blank row appears.
void CControlClient_properties::add_parameter_row(generic_parameter& p, int32_t section) {
    CVisualOb* control = p.create_default_control();
    if (control) {
        add_control(control, row_, kDefault, true);
        if (section != kAutomation) add_label(p.GetUnitText(), row_, kUnits, 0x000000, true);
        if (p.IsAutomatable() && !p.IsOutput()) {
            add_control(add_map(p, ParamMsgMap::kController), row_, kCtrlr, false);
            add_control(add_map(p, ParamMsgMap::kNrpn), row_, kRpn, false);
        }
    } else if (!p.IsNameEditable()) {
        return;
    }
    add_control(add_map(p, ParamMsgMap::kName), row_, kLabel, false);
    ++row_;
}
