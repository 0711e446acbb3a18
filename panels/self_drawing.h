#pragma once
// The document base of the control modules that draw their own panel area
// (envelope and wave-shaper editors, scope, analysers, console, ...). On the
// panel the module's area is one owner-drawn host window below the module
// title; the window hands painting and input to the document, which draws
// the whole client area with the device context it is given. A repaint is
// asked for with code 28 on the document's notifier (a refresh after the
// engine unit asked for one, or a program change of the container).
//
// A self-drawing control never takes name, range or default from a wire.
// Derived documents override Paint, the mouse and key operations,
// FillContextMenu and GetSize; the defaults do nothing and ask for a
// 100 x 100 window.
#include "document/control.h"
#include "gui/owner_drawn.h"

class Ctl_SelfDrawing : public CControl, public hasOwnerDrawn {
    KV_DECLARE_SERIAL(Ctl_SelfDrawing)
public:
    explicit Ctl_SelfDrawing(Module_Info* type = nullptr) : CControl(type), hasOwnerDrawn(static_cast<CDocOb*>(this)) {}

    // The module title, then the host window.
    void DecorateView(CVisualOb& group) override;
    void OnWireAdded(CLine2*) override {}
    void OnPlugDisconnected(CPlug2*) override {}
    void Refresh() override { NotifyRepaint(); }
    void NotifyRepaint() { CDocOb::Notify(NC_PROGRAM, 0); }
};
