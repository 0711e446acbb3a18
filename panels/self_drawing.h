#pragma once
// The document base of the control modules that draw their own panel area
// (envelope and wave-shaper editors, scope, analysers, console, ...). A
// self-drawing control never takes name, range or default from a wire; a
// refresh asks its panel area to repaint (code 28). The panel side (its
// host window, painting and input) comes with the panel framework.
#include "panels/control.h"

class Ctl_SelfDrawing : public CControl {
    KV_DECLARE_SERIAL(Ctl_SelfDrawing)
public:
    explicit Ctl_SelfDrawing(Module_Info* type = nullptr) : CControl(type) {}

    void OnWireAdded(CLine2*) override {}
    void OnPlugDisconnected(CPlug2*) override {}
    void Refresh() override { NotifyRepaint(); }
    void NotifyRepaint() { CDocOb::Notify(NC_PROGRAM, 0); }
};
