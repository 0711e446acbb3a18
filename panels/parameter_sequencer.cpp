#include "panels/parameter_sequencer.h"

#include "common/conversions.h"
#include "document/pin_types.h"
#include "gui/bmp_ctrl.h"
#include "gui/group.h"
#include "gui/text_button.h"
#include "gui/widgets/control_mapper_param.h"
#include "gui/widgets/my_combobox.h"
#include "gui/widgets/my_edit.h"
#include "gui/widgets/my_spin_button_ctrl.h"
#include "panels/patt_seq.h"

namespace {
const char* const kFieldNames[parameter_sequencer::kFieldCount] = {
    "BPM", "StepNum", "StepCount", "Bar", "Pattern", "Note", "Velocity", "Modulation", "Mode", "Beat", "Slide"};
}  // namespace

const char* parameter_sequencer::field_name(int32_t field) {
    return field >= 0 && field < kFieldCount ? kFieldNames[field] : "";
}

std::string parameter_sequencer::GetName() {
    switch (kind_) {
        case kStepButton: return "DB";
        case kRowButton: return "BB";
        default: return field_name(index_);
    }
}

int32_t parameter_sequencer::GetDatatype() {
    if (kind_ != kField) return DT_DOUBLE;
    switch (index_) {
        case F_BPM: return DT_DOUBLE;
        case F_BEAT:
        case F_SLIDE: return DT_BOOL;
        default: return DT_ENUM;
    }
}

std::string parameter_sequencer::GetListText() {
    if (kind_ != kField) return {};
    switch (index_) {
        case F_STEP_NUM: return "range 0,99";
        case F_STEP_COUNT: return "range 1,32";
        case F_BAR: return "range 0,99";
        case F_PATTERN: return "range -1,99";
        case F_MODE: return "Patt Mode,Song Mode";
        default: return {};
    }
}

bool parameter_sequencer::IsValueEditable() { return kind_ != kField || owner_->FieldEditable(index_); }

std::string parameter_sequencer::GetValueText() { return kind_ == kField ? owner_->FieldText(index_) : std::string(); }

void parameter_sequencer::SetValueText(const std::string& text) {
    if (kind_ == kField) owner_->SetFieldText(index_, text_to_double(text), text);
    notify_value_changed();
}

float parameter_sequencer::get_normalised() {
    switch (kind_) {
        case kStepButton: return owner_->IsStepBitSet(index_) ? 1.0f : 0.0f;
        case kRowButton: return owner_->current_row() == index_ ? 1.0f : 0.0f;
        default: return owner_->FieldNormalised(index_);
    }
}

void parameter_sequencer::set_normalised(float x) {
    switch (kind_) {
        case kStepButton: owner_->SetStepBit(index_, x > 0.5f); break;
        case kRowButton: owner_->SelectRow(index_); break;
        default: owner_->SetFieldNormalised(index_, x); break;
    }
    notify_value_changed();
}

// ---- panel widgets ---------------------------------------------------------------

namespace {

template <class T>
T* owned(T* visual) {
    visual->SetFlags(VF_OWNED, true);
    return visual;
}

CMyEdit* edit_for(generic_parameter& p, int32_t datatype, int32_t width_chars) {
    auto* edit = new CMyEdit(datatype, width_chars);
    edit->SetParameter(&p);
    return edit;
}

// An edit with an up-down beside it; the edit is the up-down's buddy.
CVisualOb* spin_group(generic_parameter& p, int32_t width_chars) {
    auto* group = new CGroup;
    CMyEdit* edit = owned(edit_for(p, DT_ENUM, width_chars));
    edit->set_tab_index(1);
    auto* spin = owned(new CMySpinButtonCtrl);
    spin->SetBuddy(edit);
    spin->SetParameter(&p);
    group->AddChildAt(edit, 0, 0);
    group->AddChildAt(spin, 0, 1);
    group->SetFlags(VF_FILL_WIDTH, true);
    return group;
}

CMyBmpCtrl* bitmap_control(generic_parameter& p, const char* image, bool latched) {
    auto* c = new CMyBmpCtrl(image, new control_mapper_bmc_param(&p));
    c->set_latched(latched);
    return c;
}

}  // namespace

CVisualOb* parameter_sequencer::create_default_control() {
    CVisualOb* w = nullptr;
    if (kind_ == kStepButton) {
        w = bitmap_control(*this, "button", true);
    } else if (kind_ == kRowButton) {
        auto* b = new CMyTextButton(owner_ ? owner_->row_name(index_) : std::string(), {0, 0, 10, 10}, 0x1E1EFF, 0,
                                    nullptr);
        b->set_latched(true);
        b->SetParameter(this);
        w = b;
    } else {
        switch (index_) {
            case F_BPM: w = edit_for(*this, DT_TEXT, 3); break;
            case F_STEP_NUM:
            case F_BAR: w = spin_group(*this, 2); break;
            case F_PATTERN: w = spin_group(*this, 3); break;
            case F_STEP_COUNT:
            case F_NOTE:
            case F_VELOCITY:
            case F_MODULATION: w = edit_for(*this, GetDatatype(), 3); break;
            case F_MODE: {
                auto* combo = new CMyCombobox;
                combo->SetWidthChars(8);
                combo->SetParameter(this);
                w = combo;
                break;
            }
            case F_BEAT: {
                CMyBmpCtrl* led = bitmap_control(*this, "led", false);
                led->SetFlags(VF_INPUT_DISABLED, true);
                w = led;
                break;
            }
            case F_SLIDE: w = bitmap_control(*this, "button_sm", true); break;
            default: return nullptr;
        }
    }
    return owned(w);
}
