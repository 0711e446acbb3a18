/*
 * Turns control movements into values of an enum parameter, and parameter changes back into
 * control positions. SetValue branches on the mode, then on the fixed text: a rotary writes a
 * normalised value, a radio button writes its fixed text, and the rest step through the list with
 * step_enum_value. OnValueChanged updates rotary and radio controls only.
 */
#include "gui/widgets/control_mapper_enum.h"

#include "common/enum_list.h"
#include "common/it_enum_list.h"

int32_t step_enum_value(const std::string& list_text, int32_t current, bool next) {
    it_enum_list it(list_text);
    it.First();
    if (it.IsDone()) return current;
    const int32_t first = it.CurrentItem().value;
    if (next) {
        for (; !it.IsDone(); it.Next()) {
            if (it.CurrentItem().value != current) continue;
            it.Next();
            return it.IsDone() ? first : it.CurrentItem().value;
        }
        return first;
    }
    // Trails one entry behind the loop, so a match returns the entry before it. With the list 1,
    // 4, 9, a current 4 gives 1; a current 1 matches nothing from the second entry on, so the loop
    // runs out and gives 9.
    int32_t remembered = first;
    for (it.Next(); !it.IsDone(); it.Next()) {
        if (it.CurrentItem().value == current) return remembered;
        remembered = it.CurrentItem().value;
    }
    return remembered;
}

control_mapper_bmc_enum::control_mapper_bmc_enum(generic_parameter* parameter, int32_t mode,
                                                 std::string fixed_value_text)
    : mode_(mode), fixed_(std::move(fixed_value_text)) {
    if (parameter) SetParameter(parameter);
}

void control_mapper_bmc_enum::SetValue(float x) {
    generic_parameter* p = GetParameter();
    if (!p) return;
    if (mode_ == EMM_ROTARY) {
        p->set_normalised(x);
        return;
    }
    if (!fixed_.empty()) {
        if (control() && x > 0.0f) p->SetValueText(fixed_);
        return;
    }
    // Press and release are both shown, but only a press goes on to step the list.
    show_on_control(x);
    if (x <= 0.0f) return;
    const int32_t current = enum_list_number(p->GetValueText());
    p->SetValueText(std::to_string(step_enum_value(p->GetListText(), current, mode_ == EMM_NEXT)));
}

float control_mapper_bmc_enum::radio_state() {
    // Compares text, not numbers. Both callers have ruled out a null parameter.
    return GetParameter()->GetValueText() == fixed_ ? 1.0f : 0.0f;
}

float control_mapper_bmc_enum::GetValue() {
    generic_parameter* p = GetParameter();
    if (!p) return 0.0f;
    if (mode_ == EMM_ROTARY) {
        const EnumRange r = enum_list_range(p->GetListText());
        if (r.max == r.min) return 0.0f;
        const double current = enum_list_number(p->GetValueText());
        // Bounds of 2 and 6 with a value of 3 give 0.25. Subtracting in double keeps far-apart
        // bounds from overflowing an integer.
        return static_cast<float>((current - r.min) / (static_cast<double>(r.max) - r.min));
    }
    return is_radio() ? radio_state() : 0.0f;
}

std::string control_mapper_bmc_enum::GetText() {
    generic_parameter* p = GetParameter();
    return p ? p->GetHelpText() : std::string();
}

void control_mapper_bmc_enum::OnValueChanged() {
    if (!control() || !GetParameter()) return;
    if (mode_ == EMM_ROTARY)
        show_on_control(GetValue());
    else if (!fixed_.empty())
        show_on_control(radio_state());
}
