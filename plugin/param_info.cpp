#include "plugin/param_info.h"

#include "document/generic_parameter.h"
#include "plugin/kv_vst.h"

param_info::param_info(KvVst* owner, generic_parameter* parameter, int32_t index)
    : index(index), parameter(parameter), owner(owner) {
    if (parameter) {
        parameter->AddListener(this);
        value.store(parameter->get_normalised());
    }
}

param_info::~param_info() {
    if (parameter) parameter->RemoveListener(this);
}

void param_info::set_document_value(float v) {
    if (!parameter) return;
    echo_guard = 1;
    parameter->set_normalised(v);
    echo_guard = 0;
}

void param_info::OnNotify(Notifier* source, int32_t code, intptr_t arg) {
    if (code == NC_GOING_AWAY) {
        if (parameter && source == static_cast<Notifier*>(parameter)) parameter = nullptr;
        return;
    }
    if (code != NC_VALUE || !parameter || source != static_cast<Notifier*>(parameter)) return;
    const float v = parameter->get_normalised();
    if (v == value.load()) return;
    value.store(v);
    const bool report = parameter->IsOutput() || (arg != 1 && !echo_guard && parameter->IsAutomatable());
    if (report && owner) owner->setParameterAutomated(index, v);
}
