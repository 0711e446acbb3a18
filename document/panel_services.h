#pragma once
// What the document model asks of the panel layer: the visuals that
// parameters and document objects offer by default. The panel layer installs
// its implementation at start-up; without one, no visual is made (tests, and
// the core before the panel exists).
#include <cstdint>

#include "common/geometry.h"

class CContainer;
class CDocOb;
class CLine2;
class CPanelBox2;
class CPattSeq;
class CPlug2;
class CPortal;
class CTabBox;
class CUG;
class CUG_with_patches;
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

    // The box of a module in a view of that kind (128 panel, 256 structure,
    // where it carries the visual flag 0x2); the module decorates it.
    virtual CVisualOb* CreateModuleBox(CUG& module, int32_t view_kind) { return nullptr; }
    // Adds the module's title label to its box (a blank label on the panel
    // when CUG::ShowsTitleOnPanel is false; in the structure view the
    // "module_title" font and the disabled mark), then, in the structure
    // view, the label of every pin of CUG::ShownPins, in pin order.
    virtual void DecorateModuleBox(CUG& module, CVisualOb& box) {}
    // The pin's label in the structure view (font category "plug").
    virtual CVisualOb* CreatePinLabel(CPlug2& pin) { return nullptr; }
    // The wire's line in the structure view between its pins' points.
    virtual CVisualOb* CreateWireLine(CLine2& wire) { return nullptr; }

    // The panel visuals of the panel-only objects: the titled frame of a
    // panel group, the window onto a sub panel's target, the tabbed box.
    virtual CVisualOb* CreatePanelBoxWnd(CPanelBox2& box) { return nullptr; }
    virtual CVisualOb* CreatePortalWnd(CPortal& portal) { return nullptr; }
    virtual CVisualOb* CreateTabBoxWnd(CTabBox& box) { return nullptr; }

    // The frame that hosts the panel visuals of one object (a skinned panel
    // control, or a container that shows its controls): the object fills it
    // through its AddPanelVisuals when it opens.
    virtual CVisualOb* CreateControlFrame(CDocOb& object) { return nullptr; }
    // A group that shows the container's controls on its parent's panel,
    // sized to fit them and following the container's children.
    virtual CVisualOb* CreateControlsGroup(CContainer& container) { return nullptr; }
    // The program strip drawn on the module's box (its program with the
    // program menu, and the EDIT button), added to the box as an owned child.
    virtual void AddProgramStrip(CUG_with_patches& module, CVisualOb& box) {}

    // The root of a container's panel or structure view, bound to it.
    virtual CVisualOb* CreatePanelRoot(CContainer& container) { return nullptr; }
    // A scrolling window around the visual (which it takes), in that scroll
    // mode and scrolled to the origin; null leaves the visual unwrapped.
    virtual CVisualOb* CreateScrollDecorator(CVisualOb* child, int32_t scroll_mode, KvPoint origin) { return nullptr; }
    // The program strip of the module around its panel visual (which it
    // takes); null leaves the panel unwrapped.
    virtual CVisualOb* WrapWithPatchSelector(CUG_with_patches& module, CVisualOb* panel) { return nullptr; }
    // The "Patch Copy" dialog on the module, owned by the open editor's view.
    virtual void OpenPatchCopy(CUG_with_patches& module) {}
    // The "Pattern Copy" dialog on the sequencer, owned by the open editor's view.
    virtual void OpenPatternCopy(CPattSeq& sequencer) {}
};

// The installed implementation, or null. Not owned.
PanelServices* panel_services();
void set_panel_services(PanelServices* services);
