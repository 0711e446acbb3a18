/*
 * Hands a model value to the control; a null control or one that shows no values is skipped.
 */
#include "gui/widgets/control_mapper.h"

#include "gui/visual_ob.h"

void control_mapper_bmc::show_on_control(float value) {
    if (auto* view = dynamic_cast<model_value_view*>(control_)) view->SetValueFromModel(value);
}
