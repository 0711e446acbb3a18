#pragma once
// The box a module shows as in a view: a border around a one-column group
// that the module fills with its title, widgets and pin labels, one per row
// (DecorateView). It sits at the module's rectangle for its view, sizes
// itself to its contents, shows the module's hint and value as its tooltip,
// and nudges the selected boxes by one pixel with the arrow keys. Its pin
// labels (structure view) follow its moves and its selection.
#include "gui/border.h"

class CGroup;

class Ctl_Wnd : public CBorder {
public:
    explicit Ctl_Wnd(CDocOb* module);
    ~Ctl_Wnd() override;

    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    // A control module's hint, " : " when there is one, and its value text;
    // empty for other modules.
    std::string GetToolTipText() override;
    void Open() override;
    void SetRect(const KvRect& rect) override;
    // Into the group, in a row of its own below the others.
    void AddChild(CVisualOb* child, bool at_front = false) override;
    void HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void DrawSelf(CDC& dc) override;
    void HandleLButtonDblClk(uint32_t flags, int32_t x, int32_t y) override;

    // The row group while the box is open, else null.
    CGroup* rows() const;

private:
    // Every pin label among the rows hears the code.
    void tell_pin_labels(int32_t code);
};
