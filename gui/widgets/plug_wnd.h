#pragma once
// The label of a pin beside its module in the structure view: the pin's
// name in its datatype's colour (outputs right-aligned); it keeps the pin's
// connection point for the wires.
#include "gui/text_label.h"

class CPlug2;

class CPlugWnd : public CMyTextLabel {
public:
    // Codes a label hears from its module box: recompute the connection
    // point; tell the pin's wires of a selection change.
    static constexpr int32_t kCodePosition = '-';
    static constexpr int32_t kCodeWires = '.';

    explicit CPlugWnd(CPlug2* pin);
    ~CPlugWnd() override;

    void Open() override;
    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    std::string GetToolTipText() override;
    void HandleLButtonDown(uint32_t, int32_t, int32_t) override {}

    // The connection point in the structure view's coordinates.
    KvPoint ConnectionPoint();
    CPlug2* pin() const { return pin_; }

private:
    CPlug2* pin_;
};
