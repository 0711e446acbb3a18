#pragma once
// Maps a control to an enum parameter: a rotary range over the list's
// bounds, a radio button for one fixed value, or a button that steps to the
// next (or previous) entry of the list, wrapping around.
#include "document/param_watcher.h"
#include "gui/widgets/control_mapper.h"

enum EnumMapperMode : int32_t { EMM_PREVIOUS = 0, EMM_NEXT = 1, EMM_ROTARY = 3 };

class control_mapper_bmc_enum : public control_mapper_bmc, public ParamWatcher {
public:
    // A non-empty fixed value text makes the control a radio button.
    control_mapper_bmc_enum(generic_parameter* parameter, int32_t mode, std::string fixed_value_text = {});

    void SetValue(float x) override;
    float GetValue() override;
    std::string GetText() override;
    void OnValueChanged() override;

    int32_t mode() const { return mode_; }
    const std::string& fixed_value_text() const { return fixed_; }

private:
    bool is_radio() const { return !fixed_.empty() && control(); }
    float radio_state();

    int32_t mode_;
    std::string fixed_;
};

// The entry of an enum list after (next) or before the current value,
// wrapping around; the first (next) or last entry when current is not in it.
int32_t step_enum_value(const std::string& list_text, int32_t current, bool next);
