#pragma once
// What the document model asks of the panel layer: the visuals that
// parameters and document objects offer by default. The panel layer installs
// its implementation at start-up; without one, no visual is made (tests, and
// the core before the panel exists).
class CDocOb;
class CVisualOb;
class generic_parameter;

class PanelServices {
public:
    virtual ~PanelServices() = default;
    // The default panel control of the parameter, chosen by its datatype and
    // bound to it; null when the datatype has none.
    virtual CVisualOb* CreateDefaultControl(generic_parameter& parameter) = 0;
    // A scrolling properties panel for the object, added to the group as an
    // owned child.
    virtual void AddPropertiesPanel(CDocOb& object, CVisualOb& group) = 0;
};

// The installed implementation, or null. Not owned.
PanelServices* panel_services();
void set_panel_services(PanelServices* services);
