#pragma once
// The document of "Slider": one continuous control on the panel (a
// slider, knob or button) whose value, in volts between "Lo Value" and "Hi
// Value", is kept per program. Button appearances snap the value to the
// range ends; the range comes from the pin the slider is first wired to.
#include <memory>
#include <optional>
#include <string>

#include "document/control.h"

class Ctl_Slider : public CControl {
    KV_DECLARE_SERIAL(Ctl_Slider)
public:
    explicit Ctl_Slider(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_Slider(type); }

    // The stored value; for the buttons (appearances 4, 5, 6, 8, 9) Lo or
    // Hi, whichever is nearer (Hi in the middle).
    double GetDoubleValue(int32_t patch) override;
    // The engine's table, with the pins read once for all programs.
    std::unique_ptr<control_value_table> MakeValueTable() override;
    // Lo = the range's minimum, Hi = its maximum.
    void SetRange(const pin_range& range) override;
    // "Lo Value".."Hi Value".
    bool GetValueRange(double& lo, double& hi) override;
    // The widget of the appearance (none for "None" and unknown values) and,
    // with "Show Readout", an edit of the value.
    void DecorateView(CVisualOb& group) override;
    // The widget of an appearance, bound to this parameter; null for none.
    CVisualOb* CreateWidget(int32_t appearance);
    // "Lo Value" and "Hi Value" move the widgets, not the value.
    void OnPlugValueChanged(CPlug2* pin) override;

    bool IsAutomatable() override { return true; }
    // (value - Lo) / (Hi - Lo) within 0..1; equal bounds give 1, or 0 for
    // a value below Lo.
    float get_normalised() override;
    // x limited to 0..1 (NaN gives 0).
    void set_normalised(float x) override;
    std::string text_for_normalised(float x) override;

    int32_t appearance();
    double lo_value();
    double hi_value();

private:
    double pin_number(const char* name, double fallback);

    // The pins GetDoubleValue snaps by, while MakeValueTable runs.
    struct snap_pins {
        int32_t appearance;
        double lo, hi;
    };
    std::optional<snap_pins> table_pins_;
};
