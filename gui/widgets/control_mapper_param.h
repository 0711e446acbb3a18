#pragma once
// Maps a control to any parameter through its normalised value.
#include "document/param_watcher.h"
#include "gui/widgets/control_mapper.h"

class control_mapper_bmc_param : public control_mapper_bmc, public ParamWatcher {
public:
    explicit control_mapper_bmc_param(generic_parameter* parameter = nullptr) {
        if (parameter) SetParameter(parameter);
    }

    void SetValue(float x) override;
    float GetValue() override;
    std::string GetText() override;
    void OnValueChanged() override;
};
