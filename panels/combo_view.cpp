// The panel widgets of "List Entry": a combo box, a selector, up/down
// arrows, LED or button stacks, or a rotary switch with its labels.
#include <cmath>
#include <string>

#include "common/conversions.h"
#include "common/enum_list.h"
#include "common/it_enum_list.h"
#include "document/plug.h"
#include "gui/bmp_ctrl.h"
#include "gui/group.h"
#include "gui/group_loose.h"
#include "gui/multi_line.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_info.h"
#include "gui/text_label.h"
#include "gui/visual_ob.h"
#include "gui/widgets/control_mapper_enum.h"
#include "gui/widgets/my_combobox.h"
#include "panels/combo.h"
#include "panels/rotary_layout.h"

namespace {

enum appearance : int32_t {
    A_COMBO = 0,
    A_LED_STACK = 1,
    A_LABELED_LEDS = 2,
    A_SELECTOR = 3,
    A_BUTTON_STACK = 4,
    A_ROTARY = 5,
    A_ROTARY_NO_TEXT = 6,
    A_UP_DOWN = 7,
};

constexpr float kDefaultLabelHeight = 12.0f;

template <class T>
T* owned(T* v, uint32_t extra = 0) {
    v->SetFlags(VF_OWNED | extra, true);
    return v;
}

CGroup* new_group() { return owned(new CGroup, VF_FILL_WIDTH); }

CMyBmpCtrl* stepper(generic_parameter* p, const char* image, int32_t mode) {
    auto* b = owned(new CMyBmpCtrl(image, new control_mapper_bmc_enum(p, mode)));
    b->set_tab_index(1);
    return b;
}

CMyTextLabel* label(const std::string& text, const char* category) {
    auto* l = owned(new CMyTextLabel(text, {}, true), VF_FILL_WIDTH);
    l->SetFontCategory(category);
    return l;
}

// The shown entry's name, following the parameter.
CMyTextLabel* selector_label(generic_parameter* p) {
    CMyTextLabel* l = label("", "selector_text");
    l->SetParameter(p);
    return l;
}

CGroup* stack(generic_parameter* p, const std::string& list, int32_t look) {
    CGroup* g = new_group();
    it_enum_list it(list);
    int32_t row = 0;
    for (it.First(); !it.IsDone(); it.Next(), ++row) {
        const enum_entry& e = it.CurrentItem();
        const bool buttons = look == A_BUTTON_STACK;
        auto* b = new CMyBmpCtrl(buttons ? "button_sm" : "led",
                                 new control_mapper_bmc_enum(p, EMM_PREVIOUS, std::to_string(e.value)));
        owned(b, buttons ? 0u : static_cast<uint32_t>(VF_INPUT_DISABLED));
        b->set_latched(buttons);
        b->set_tab_index(e.value);
        g->AddChildAt(b, row, 0);
        if (look != A_LED_STACK) g->AddChildAt(label(e.text, "selector_text"), row, 1);
    }
    return g;
}

void add_rotary(CVisualOb& group, generic_parameter* p, const std::string& list, bool with_labels) {
    const EnumRange range = enum_list_range(list);
    float font_height = kDefaultLabelHeight;
    uint32_t line_colour = 0;
    if (SkinInfo* skin = group.GetSkin()) {
        const SkinFontInfo& f = skin->GetFontInfo("switch_label");
        if (f.size > 0) font_height = static_cast<float>(f.size);
        line_colour = static_cast<uint32_t>(f.colour);
    }
    std::vector<enum_entry> entries;
    it_enum_list it(list);
    for (it.First(); !it.IsDone(); it.Next()) entries.push_back(it.CurrentItem());
    const rotary_layout r = compute_rotary_layout(range.max - range.min + 1, static_cast<int32_t>(entries.size()),
                                                  font_height);
    CMyBmpCtrl* knob = stepper(p, "switch_rotary", EMM_ROTARY);
    knob->set_turn(r.knob_start, r.knob_sweep);
    if (!with_labels) {
        group.AddOwnedChild(knob);
        return;
    }
    auto* loose = owned(new GroupLoose, VF_FILL_WIDTH);
    group.AddOwnedChild(loose);
    const KvSize k = knob->GetPreferredSize();
    loose->AddChild(knob);
    knob->SetRect({-k.cx / 2, -k.cy / 2, k.cx - k.cx / 2, k.cy - k.cy / 2});
    for (size_t i = 0; i < entries.size(); ++i) {
        const rotary_label_place& at = r.labels[i];
        CMyTextLabel* l = label(entries[i].text, "switch_label");
        loose->AddChild(l);
        auto* line = owned(new MultiLine);
        line->set_colour(line_colour);
        const std::vector<KvPoint> points = rotary_leader_line(at, r.radius, static_cast<float>(k.cx));
        line->Start(points.front().x, points.front().y);
        for (size_t p = 1; p < points.size(); ++p) line->AddPoint(points[p].x, points[p].y);
        line->FitToPoints();
        loose->AddChild(line);
        const KvSize s = l->GetPreferredSize();
        int32_t left, top;
        if (at.x > -1.0f && at.x < 1.0f) {
            left = static_cast<int32_t>(std::lround(at.x)) - s.cx / 2;
            top = at.y > 0.0f ? static_cast<int32_t>(std::lround(at.y)) + 4 - s.cy / 2
                              : static_cast<int32_t>(std::lround(at.y)) - s.cy;
        } else {
            left = at.x > 0.0f ? static_cast<int32_t>(std::lround(at.x)) + 4
                               : static_cast<int32_t>(std::lround(at.x)) - (s.cx + 4);
            top = static_cast<int32_t>(std::lround(at.y)) - s.cy / 2;
        }
        l->SetRect({left, top, left + s.cx, top + s.cy});
    }
    loose->ShiftChildrenToOrigin();
}

}  // namespace

void Ctl_Combo::DecorateView(CVisualOb& group) {
    CUG::DecorateView(group);
    if (group.GetViewId() != VIEW_PANEL) return;
    CPlug2* pin = FindPlug("Appearance");
    const int32_t look = pin ? text_to_int(pin->GetValueText(), 10) : 0;
    group.SetFlags(VF_THICK_BORDER, true);
    generic_parameter* self = this;
    const std::string list = GetListText();
    switch (look) {
        case A_COMBO: {
            auto* combo = owned(new CMyCombobox);
            combo->SetParameter(self);
            combo->ListenToParameter();
            group.AddOwnedChild(combo);
            break;
        }
        case A_SELECTOR:
        case A_UP_DOWN: {
            CGroup* g = new_group();
            if (look == A_SELECTOR) {
                g->AddChildAt(stepper(self, "button_sm", EMM_NEXT), 0, 0);
                g->AddChildAt(selector_label(self), 0, 1);
            } else {
                g->AddChildAt(stepper(self, "arrow_left", EMM_PREVIOUS), 0, 0);
                g->AddChildAt(stepper(self, "arrow_right", EMM_NEXT), 0, 1);
                g->AddChildAt(selector_label(self), 0, 2);
            }
            group.AddOwnedChild(g);
            break;
        }
        case A_BUTTON_STACK: group.AddOwnedChild(stack(self, list, look)); break;
        case A_LED_STACK:
        case A_LABELED_LEDS: {
            CGroup* g = new_group();
            g->AddChildAt(stepper(self, "button_sm", EMM_NEXT), 0, 0);
            g->AddChildAt(stack(self, list, look), 0, 1);
            group.AddOwnedChild(g);
            break;
        }
        case A_ROTARY:
        case A_ROTARY_NO_TEXT: add_rotary(group, self, list, look == A_ROTARY); break;
        default: break;
    }
}
