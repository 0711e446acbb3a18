// The panel widgets of "Slider": one widget by appearance, then the readout.
#include "document/plug.h"
#include "gui/bmp_ctrl.h"
#include "gui/visual_ob.h"
#include "gui/widgets/control_mapper_param.h"
#include "gui/widgets/my_button.h"
#include "gui/widgets/my_edit.h"
#include "gui/widgets/my_slider_ctrl.h"
#include "panels/slider.h"

namespace {

// The size handed to the readout's edit widget.
constexpr int32_t kReadoutChars = 5;

// The skin image of a bitmap appearance, or null for the others.
const char* bitmap_of(int32_t appearance) {
    // Appearances 0 and 6 also end in the default: they have widgets without an image, which
    // CreateWidget makes after this lookup fails.
    switch (appearance) {
        case 1: return "vslider_med";
        case 2: return "hslider_med";
        case 3: return "knob_med";
        case 4:
        case 5: return "button";
        case 7: return "knob_sm";
        case 8:
        case 9: return "button_sm";
        default: return nullptr;
    }
}

}  // namespace

CVisualOb* Ctl_Slider::CreateWidget(int32_t look) {
    generic_parameter* self = this;
    if (const char* image = bitmap_of(look)) {
        auto* knob = new CMyBmpCtrl(image, new control_mapper_bmc_param(self));
        // Appearances 4 and 5 share an image, as do 8 and 9; latching is what sets the second of
        // each pair apart here.
        knob->set_latched(look == 5 || look == 9);
        return knob;
    }
    if (look == 0) {
        auto* track = new CMySliderCtrl;
        track->SetParameter(self);
        return track;
    }
    if (look == 6) {
        auto* button = new CMyButton("", {});
        button->SetParameter(self);
        return button;
    }
    // An unknown appearance is no error: the caller adds no widget and goes on to the readout.
    return nullptr;
}

void Ctl_Slider::DecorateView(CVisualOb& group) {
    CUG::DecorateView(group);
    // Views other than the panel get the common decoration only.
    if (group.GetViewId() != VIEW_PANEL) return;
    if (CVisualOb* widget = CreateWidget(appearance())) {
        // The widget comes first in the tab order and the readout second, and the readout keeps
        // index 2 even when there is no widget.
        widget->set_tab_index(1);
        group.AddOwnedChild(widget);
    }
    CPlug2* readout_pin = FindPlug("Show Readout");
    // A module without this pin still gets the readout; with the pin, only the exact text "1"
    // shows it.
    if (readout_pin && readout_pin->GetValueText() != "1") return;
    auto* readout = new CMyEdit(DT_DOUBLE, kReadoutChars);
    readout->SetParameter(static_cast<generic_parameter*>(this));
    readout->set_tab_index(2);
    group.AddOwnedChild(readout);
}
