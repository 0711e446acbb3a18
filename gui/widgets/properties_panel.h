#pragma once
// The generic properties panel of a document object: a grid of its title,
// its pins, its options and the controller assignments of its automatable
// parameters, in four sections. Every cell is an ordinary default control
// of a parameter or of a view of one aspect of it, so the panel keeps no
// state beyond its layout.
#include "gui/group.h"

class CDocOb;
class generic_parameter;

class CControlClient_properties : public CGroup {
public:
    enum Section : int32_t { kModule = 0, kPlugs = 1, kOptions = 2, kAutomation = 3, kNone = -1 };
    enum Column : int32_t { kLabel = 0, kDefault = 1, kUnits = 2, kCtrlr = 3, kRpn = 4 };

    explicit CControlClient_properties(CDocOb& object);
    ~CControlClient_properties() override;

    void DrawSelf(CDC& dc) override;

    // The section a parameter is listed in (kNone: not listed).
    static int32_t SectionOf(generic_parameter& p);

private:
    void add_heading(int32_t section);
    void add_title_row(CDocOb& object);
    void add_parameter_row(generic_parameter& p, int32_t section);
    void add_label(const std::string& text, int32_t row, int32_t column, uint32_t colour, bool transparent);
    void add_control(CVisualOb* control, int32_t row, int32_t column, bool tab_stop);
    CVisualOb* add_map(generic_parameter& p, int32_t kind);

    int32_t row_ = 0;
    int32_t tab_ = 0;
};
