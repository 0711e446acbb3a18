#pragma once
// Control mappers: the adapters between a skinned control (or a text
// button), which knows nothing about documents, and the model it shows. The
// control gives the mapper its 0..1 value when the user changes it and asks
// it for the model's state, its tooltip and the commands of its menus.
#include <cstdint>
#include <string>

class CVisualOb;

class control_mapper {
public:
    virtual ~control_mapper() = default;
};

// A control that shows a model value its mapper hands it (0..1).
class model_value_view {
public:
    virtual ~model_value_view() = default;
    virtual void SetValueFromModel(float value) = 0;
};

class control_mapper_bmc : public control_mapper {
public:
    // The user moved the control to x (0..1).
    virtual void SetValue(float x) = 0;
    // The model's state as 0..1.
    virtual float GetValue() { return 0.0f; }
    // A command of the control's popup menu.
    virtual void OnCommand(int32_t view_id, int32_t command_id) {}
    // The control's tooltip.
    virtual std::string GetText() { return {}; }

    // The control the mapper drives (set by the control's constructor).
    void set_control(CVisualOb* control) { control_ = control; }
    CVisualOb* control() const { return control_; }

protected:
    // Shows the model value on the control when it is one that shows values.
    void show_on_control(float value);

private:
    CVisualOb* control_ = nullptr;
};
