/*
 * Passes one aspect of a target parameter through to the widgets bound to this object. kind_
 * chooses which getter and setter of the target are used, and no value is stored here. A
 * notification from the target that matches kind_ goes out again as a value change of this
 * parameter. Once the target has gone, the object lives on as an empty value that cannot be
 * edited.
 */
#include "gui/widgets/param_msg_map.h"

#include "common/conversions.h"
#include "document/pin_types.h"
#include "engine/controller_names.h"

ParamMsgMap::ParamMsgMap(generic_parameter* target, int32_t kind) : target_(target), kind_(kind) {
    SetFlags(VF_OWNED, true);
    if (target_) target_->AddListener(this);
    CVisualOb::SetRect({-1, -1, -1, -1});
}

ParamMsgMap::~ParamMsgMap() {
    // Qualified, because the Notify of this class receives codes instead of sending them.
    generic_parameter::Notify(NC_GOING_AWAY, 0);
    if (target_) target_->RemoveListener(this);
    target_ = nullptr;
}

void ParamMsgMap::Notify(Notifier* source, int32_t code, intptr_t arg) {
    // A map of kind kNrpn reacts to NC_NRPN here and leaves NC_MIDI_CONTROLLER to the base class.
    if (code == kind_) {
        notify_value_changed();
    } else if (code == NC_GOING_AWAY && target_ && source == static_cast<Notifier*>(target_)) {
        // Cleared before the notifications, so that a widget reading back in response gets an
        // empty text and does not reach the departing target.
        target_ = nullptr;
        notify_editable_changed();
        notify_value_changed();
    } else {
        CVisualOb::Notify(source, code, arg);
    }
}

int32_t ParamMsgMap::GetDatatype() { return kind_ == kName || kind_ == kValue ? DT_TEXT : DT_ENUM; }

std::string ParamMsgMap::GetValueText() {
    if (!target_) return {};
    switch (kind_) {
        case kName: return target_->GetName();
        case kValue: return target_->GetDisplayText();
        case kController: return int_to_text(target_->GetMidiController());
        case kNrpn: return int_to_text(target_->GetNrpn());
        default: return {};
    }
}

void ParamMsgMap::SetValueText(const std::string& text) {
    if (!target_) return;
    switch (kind_) {
        case kName: target_->SetName(text); break;
        case kController: target_->SetMidiController(text_to_int(text, 10)); break;
        case kNrpn: target_->SetNrpn(text_to_int(text, 10)); break;
        // A displayed value is not written, in line with IsValueEditable.
        default: break;
    }
}

bool ParamMsgMap::IsValueEditable() {
    if (!target_) return false;
    switch (kind_) {
        case kName: return target_->IsNameEditable();
        case kController:
        case kNrpn: return true;
        default: return false;
    }
}

std::string ParamMsgMap::GetListText() {
    if (!target_) return {};
    if (kind_ == kController) return kControllerEnumList;
    // An NRPN number has two 7-bit halves, hence 128 * 128 = 16384 values.
    if (kind_ == kNrpn) return "range 0,16383";
    return {};
}

std::string ParamMsgMap::GetHelpText() {
    if (!target_) return {};
    switch (kind_) {
        case kName: return "Parameter Name";
        case kValue: return target_->GetHelpText();
        case kController: return "Controller";
        case kNrpn: return "Non Registered Parameter Number";
        default: return {};
    }
}
