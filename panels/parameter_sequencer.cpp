#include "panels/parameter_sequencer.h"

#include <cstdlib>

#include "document/pin_types.h"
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
    if (kind_ == kField) owner_->SetFieldText(index_, std::strtod(text.c_str(), nullptr), text);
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
