#pragma once
// The generic panel of a hosted plug-in without an editor: a grid with the
// column titles "Name", "Value" and "Units", then one row per parameter of
// the module (its default control, its unit text and a view of its name,
// which follows renames). The controls are numbered in order. "Program"
// and "Program Name" are left out, and so are parameters that are not kept
// per program.
#include "gui/group.h"

class CDocOb;

class CControlClient_vst1 : public CGroup {
public:
    // Deleted by its parent when the parent closes.
    explicit CControlClient_vst1(CDocOb* document);
    ~CControlClient_vst1() override;

    // The window colour behind the grid.
    void DrawSelf(CDC& dc) override;
};
