/*
 * Passes the normalised value between a control and its parameter in both directions. Without a
 * parameter, writes are dropped, the value reads 0 and the tooltip is empty.
 */
#include "gui/widgets/control_mapper_param.h"

void control_mapper_bmc_param::SetValue(float x) {
    if (generic_parameter* p = GetParameter()) p->set_normalised(x);
}

float control_mapper_bmc_param::GetValue() {
    generic_parameter* p = GetParameter();
    return p ? p->get_normalised() : 0.0f;
}

std::string control_mapper_bmc_param::GetText() {
    generic_parameter* p = GetParameter();
    return p ? p->GetHelpText() : std::string();
}

void control_mapper_bmc_param::OnValueChanged() {
    generic_parameter* p = GetParameter();
    if (p && control()) show_on_control(p->get_normalised());
}
