#pragma once
// The document of the retired "Button": a control with one value in volts
// per program, kept so that old patches load. On the panel it shows only
// its title.
#include "document/control.h"

class Ctl_PushButton : public CControl {
    KV_DECLARE_SERIAL(Ctl_PushButton)
public:
    explicit Ctl_PushButton(Module_Info* type = nullptr) : CControl(type) { SetDatatype(DT_DOUBLE); }
    static CDocOb* Create(Module_Info* type) { return new Ctl_PushButton(type); }
};
