#pragma once
// The document of "List Entry": one entry of a list chosen on the panel,
// kept per program as the entry's value. The list is the one of the input
// that "Choice" is wired to, so it changes when "Choice" is rewired.
#include <string>

#include "document/control.h"

class Ctl_Combo : public CControl {
    KV_DECLARE_SERIAL(Ctl_Combo)
public:
    static constexpr const char* kNoList = "<none>";

    explicit Ctl_Combo(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_Combo(type); }

    // The engine object learns the list's smallest and largest value.
    ug_base* CreateEngineObject() override;
    bool IsAutomatable() override { return true; }
    // The widgets of the "Appearance" (nothing more for values outside 0..7).
    void DecorateView(CVisualOb& group) override;
    // The list of the pin "Choice" feeds, or "<none>".
    std::string GetListText() override;
    // The list's smallest and largest value; none while "Choice" feeds no
    // list (the values wait for the list they are meant for).
    bool GetValueRange(double& lo, double& hi) override;
};
