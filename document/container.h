#pragma once
// The document object of a container module: the sub-patch's objects (its
// children), the geometry of its windows, its skin, its stored fields by
// file version, its programs, and the engine build of its children.
//
// Children order: a wire is appended, every other object goes to the front,
// so the list holds the modules in reverse order of insertion, then the
// wires in order of insertion.
#include <cstdint>
#include <string>
#include <vector>

#include "document/cug_with_patches.h"
#include "document/module_container.h"
#include "document/panel_object.h"
#include "document/programs/patch_programs.h"

class NodeVisitor;

class SkinInfo;
class ug_container;
class ug_container_services;

class CContainer : public CUG_with_patches,
                   public ModuleContainer,
                   public PatchPrograms,
                   public PanelObjectParent {
    KV_DECLARE_SERIAL(CContainer)
public:
    // With a type: programs named "Patch 1" to "Patch 128", skin "default".
    explicit CContainer(Module_Info* type = nullptr);
    ~CContainer() override;
    // True while the container is being destroyed (its children go first).
    bool IsClosing() const { return destroying(); }
    // The registry's factory: a new container with its "IO Mod" child.
    static CDocOb* Create(Module_Info* type);

    // ---- document object
    void Serialize(CArchive& ar) override;
    void AfterLoad() override;
    void Broadcast(int32_t value) override;
    DocumentLink* GetDocument() override;
    void SetDocument(DocumentLink* document) { document_ = document; }
    // The commands of its program strip: 32788 ("Patch Copy"), the program
    // files 34909 to 34912 and the program choices 34927 to 35126; every
    // other module command is ignored.
    void OnCommand(int32_t command_id) override;
    KvRect GetViewWindowRect(int32_t view_kind) override;
    void SetViewWindowRect(int32_t view_kind, const KvRect& rect) override;
    void ClearFlags(int32_t mask) override { open_windows_ &= ~static_cast<uint32_t>(mask); }
    // Fills a window's group with this container's view of the group's kind:
    // the properties panel for 512; otherwise a panel root holding the view
    // of every child, scrolled unless the group is a view itself.
    void AddPropertiesPanel(CVisualOb& group) override;
    // On the panel: a frame showing its controls while it shows them, else
    // none.
    CVisualOb* CreateView(int32_t view_kind) override;
    // While it shows its controls: a group of the panel visuals of its
    // children (a frame for each skinned panel control), added to the group
    // with visual flag 0x4 and following this container.
    void AddPanelVisuals(CVisualOb& group) override;
    // The module's title, or its program strip with a "Patch Select"
    // child; then, "On Module", its controls.
    void DecorateView(CVisualOb& box) override;
    void OpenStructureWindow() override;
    KvRect GetRect(int32_t view_kind) override;
    void SetRect(int32_t view_kind, const KvRect& rect) override;
    void UpgradeAfterLoad(int32_t) override {}
    void SelectChildren(bool selected, CDocOb* except) override;
    KvPoint GetViewOrigin(int32_t view_kind) override;
    void SetViewOrigin(int32_t view_kind, int32_t x, int32_t y);
    bool IsInSelection() override;
    CDocOb* RemoveChild(CDocOb* child) override;
    ParameterIterator* IterateParameters() override;
    void ReopenWindows();
    uint32_t open_windows() const { return open_windows_; }

    // ---- children
    // Parent set, inserted by the order rule, no notification. Refused
    // (false) for an object that has a parent already, this container or
    // one of its ancestors.
    bool InsertChild(CDocOb* object);
    // Whether InsertChild would take the object.
    bool CanInsert(CDocOb* object) const;
    // InsertChild, then code 17; null when refused.
    CDocOb* AddChild(CDocOb* object);
    const std::vector<CDocOb*>& children() const { return children_; }
    std::vector<CUG*> ModuleChildren() const;
    // A new module of that type name added here (null when no type has
    // it); "*P=" and a library entry make a "VST Plugin" module hosting
    // that library.
    CDocOb* InsertModule(const std::string& name);
    // The visitor's VisitObject on this container, then on every child in
    // list order (one level).
    void Accept(NodeVisitor& visitor);
    CUG* GetIOModule() override;
    CLine2* CreateWire(CPlug2* from, CPlug2* to) override;
    bool HasPatchSelectChild() const;
    bool HasPatchSelect();
    // The "Show Controls" value (0 "Off", 1 "On Panel", 2 "On Module") and
    // whether it is not 0.
    int32_t ShowControlsValue();
    bool ShowControlsOn() { return ShowControlsValue() != 0; }
    int CountAudioPlugs(int32_t direction);
    CPlug2* FindMidiInputPlug();
    CPlug2* FindMidiOutputPlug();

    // ---- skin: the one the panel is drawn with (shared, not owned)
    SkinInfo* GetSkin() const { return skin_; }
    // Stores it and notifies code 20.
    void SetSkin(SkinInfo* skin);

    // ---- programs
    void SetCurrentProgram(int32_t program) override;
    // The programs a stored state may make current (128 unless the plug-in
    // publishes fewer to its host).
    int32_t SelectableProgramCount() override { return selectable_programs_; }
    void LimitSelectablePrograms(int32_t count) { selectable_programs_ = count; }
    using CUG_with_patches::GetCurrentProgram;
    int32_t GetCurrentProgram() override { return current_program_; }
    void SetProgramName(int32_t index, const std::string& text) override;
    std::string GetProgramName(int32_t index) override;
    std::vector<generic_parameter*> GetProgramParameters() override;
    void SetCurrentProgramName(const std::string& text) override;
    std::string GetCurrentProgramName() override;
    void CopyProgram(int32_t start, int32_t end) override;
    // The document's id code; 0 without a document.
    int32_t GetUniqueId() override;
    int32_t GetChunk(void** out, bool one_program) override;
    // 1 when the chunk was applied; 0 when it was refused whole (a damaged
    // chunk with one message, another magic silently).
    int32_t SetChunk(const void* block, int32_t byte_count, bool one_program) override;

    // ---- panel objects
    std::vector<CDocOb*> ChildObjects() override { return children_; }

    // ---- engine
    ug_base* CreateEngineObject() override;
    void BuildEngineChildren(ug_container* target);
    // On the top container after the whole build: finish, order (which may
    // raise KvException 1) and clone the voices.
    void PrepareEngine();
    void ForgetEngineObject() override;
    void SetProgram(int32_t program) override;
    void OnPlugValueChanged(CPlug2* pin) override;
    void UpdateDebugTitle() override;

    // ---- editing
    // Writes the selected children to the process's clipboard. Refuses IO
    // modules with a message; the parents of the written children come back
    // on every exit (also when the write fails).
    bool Copy();
    // Inserts and selects the objects of the clipboard, placed around (x, y)
    // in that view kind, or around the middle of its window for (-1, -1).
    // The clipboard is read whole first: when it cannot be read, nothing is
    // inserted and the answer is false.
    bool Paste(int32_t x, int32_t y, int32_t view_kind);
    // Inserts the objects of another patch file as a copy and paste does
    // ("kv1" completes the name). A file that cannot be opened raises
    // CFileException; copy errors pass to the caller; nothing is inserted
    // when the copy fails.
    void InsertFromFile(int32_t view_kind, const std::string& file_name, int32_t x, int32_t y);
    // The process's clipboard: the object count and the objects of the last
    // successful copy; empty until then.
    static std::vector<uint8_t>& Clipboard();

    bool spare_pin_hidden() const { return spare_hidden_ != 0; }

private:
    void add_engine_wires(CUG* module);
    KvPoint NewObjectPosition(int32_t view_kind);
    void hook_midi_automation();

    uint32_t open_windows_ = 0;
    DocumentLink* document_ = nullptr;
    KvRect panel_window_{30, 30, 530, 330};
    KvRect structure_window_{0, 0, 500, 400};
    KvRect panel_rect_{0, 0, 0, 0};
    KvPoint panel_origin_{};
    KvPoint structure_origin_{};
    SkinInfo* skin_ = nullptr;
    std::vector<CDocOb*> children_;  // owned
    uint8_t spare_hidden_ = 0;
    int32_t selectable_programs_ = kProgramCount;
};

CArchive& operator>>(CArchive& ar, CContainer*& container);
