#pragma once
// One wire of the structure view drawn between its two pins: it leaves the
// output and enters the input horizontally, in the colour of its datatype
// (bright while a module at either end is selected, red when the wire is
// marked as part of a feedback path). Built with the structure view, which
// the plug-in never shows.
#include "gui/multi_line.h"

class CLine2;

class CLineWnd : public MultiLine {
public:
    explicit CLineWnd(CLine2* wire);
    ~CLineWnd() override;

    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    void Open() override;
    void DrawSelf(CDC& dc) override;

    // The points from the pins' positions, fitted.
    void Route();

private:
    CLine2* wire_;
};
