#pragma once
// The panel layer's answers to the document model: module boxes and their
// titles, wire lines, container panel roots and scrolling windows, the
// "Patch Copy" dialog. The plug-in's entry point installs it.
#include "document/panel_services.h"

class GuiPanelServices : public PanelServices {
public:
    CVisualOb* CreateDefaultControl(generic_parameter& parameter) override;
    void AddPropertiesPanel(CDocOb& object, CVisualOb& group) override;
    CVisualOb* CreateModuleBox(CUG& module, int32_t view_kind) override;
    void DecorateModuleBox(CUG& module, CVisualOb& box) override;
    CVisualOb* CreateWireLine(CLine2& wire) override;
    CVisualOb* CreatePinLabel(CPlug2& pin) override;
    CVisualOb* CreatePanelBoxWnd(CPanelBox2& box) override;
    CVisualOb* CreatePortalWnd(CPortal& portal) override;
    CVisualOb* CreateTabBoxWnd(CTabBox& box) override;
    CVisualOb* WrapWithPatchSelector(CUG_with_patches& module, CVisualOb* panel) override;
    CVisualOb* CreateControlFrame(CDocOb& object) override;
    CVisualOb* CreateControlsGroup(CContainer& container) override;
    void AddProgramStrip(CUG_with_patches& module, CVisualOb& box) override;
    CVisualOb* CreatePanelRoot(CContainer& container) override;
    CVisualOb* CreateScrollDecorator(CVisualOb* child, int32_t scroll_mode, KvPoint origin) override;
    void OpenPatchCopy(CUG_with_patches& module) override;
    void OpenPatternCopy(CPattSeq& sequencer) override;
};

GuiPanelServices& gui_panel_services();
