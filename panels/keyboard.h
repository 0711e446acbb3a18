#pragma once
// The older keyboard document, kept so that old patches load: a
// self-drawing control of integer values that adds nothing of its own. No
// module type makes it.
#include "panels/self_drawing.h"

class Ctl_Keyboard : public Ctl_SelfDrawing {
    KV_DECLARE_SERIAL(Ctl_Keyboard)
public:
    explicit Ctl_Keyboard(Module_Info* type = nullptr) : Ctl_SelfDrawing(type) { SetDatatype(DT_ENUM); }
    void UpgradeAfterLoad(int32_t) override {}
};
