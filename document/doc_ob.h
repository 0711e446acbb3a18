#pragma once
// The base of every object of a patch document: its module type, its place
// in the tree, its selection, its listeners, its parameters and features,
// and the operations through which the document, the views and the
// application treat all objects alike. Most do nothing here.
#include <cstdint>
#include <memory>
#include <string>

#include "document/archive/archive.h"
#include "document/document_link.h"
#include "document/feature_info.h"
#include "document/has_parameters.h"
#include "document/notifier.h"

class CMenu;
class CVisualOb;
class Module_Info;

// View kinds (bit values).
enum ViewKind : int32_t {
    VIEW_PANEL = 128,
    VIEW_STRUCTURE = 256,
    VIEW_PROPERTIES = 512,
};

// Document command ids.
enum DocCommand : int32_t {
    CMD_PROPERTIES = 34916,
    CMD_HELP = 34921,
    // Select program 0 to 199.
    CMD_FIRST_PROGRAM = 34927,
    CMD_LAST_PROGRAM = 35126,
};

class CDocOb : public CObject, public Notifier2, public HasParameters, public has_features {
    KV_DECLARE_SERIAL(CDocOb)
public:
    explicit CDocOb(Module_Info* type = nullptr);
    // Tells the document code 18 (through the parent), then the listeners
    // code 8.
    ~CDocOb() override;

    // Reads the stored fields by the version of the file being read; an
    // archive that is storing fails with the write-only error.
    void Serialize(CArchive& ar) override;
    // Called by the registry after a new object of a type has been made.
    virtual void OnCreated() {}
    // Containers pass the value on to every child.
    virtual void Broadcast(int32_t value) {}
    // The parent's document; null without a parent. The top container
    // answers with its document.
    virtual DocumentLink* GetDocument();
    // Called once after the whole patch has been read.
    virtual void AfterLoad() {}
    // Opens "Modules.htm#mod_<type name>", blanks turned into underscores.
    virtual void ShowHelp();
    // Asks the document for a properties window titled with the type's
    // display name (and the object's own name when it differs).
    virtual void OpenPropertiesWindow();
    // 34916 properties, 34921 help; others nothing.
    virtual void OnCommand(int32_t command_id);
    virtual KvRect GetViewWindowRect(int32_t view_kind) { return {}; }
    virtual void SetViewWindowRect(int32_t view_kind, const KvRect& rect) {}
    // A scrolling properties panel for this object, added to the group as an
    // owned child (made by the panel layer).
    virtual void AddPropertiesPanel(CVisualOb& group);
    virtual void ClearFlags(int32_t mask) {}
    // The optimiser's evaluation step; only its document acts on it.
    virtual void Evaluate(intptr_t argument) {}
    // The visual of this object for a view kind; null: none there.
    virtual CVisualOb* CreateView(int32_t view_kind) { return nullptr; }
    virtual void AddPanelVisuals(CVisualOb& group) {}
    virtual void DecorateView(CVisualOb& visual) {}
    virtual void AddContextMenuItems(CMenu* menu, int32_t x, int32_t y, int32_t view_kind) {}
    // Deletes the object on the user's behalf: code 18 to its listeners, out
    // of its parent, document modified, destroyed. The object is gone after.
    virtual void Delete();
    virtual void OpenStructureWindow() {}
    virtual void SetParent(CDocOb* container) { parent_ = container; }
    virtual KvRect GetRect(int32_t view_kind) { return {}; }
    virtual void SetRect(int32_t view_kind, const KvRect& rect) {}
    virtual std::string GetName() { return {}; }
    virtual void SetName(const std::string& name) {}
    // True: refresh again at the next idle pass.
    virtual bool OnIdleRefresh() { return false; }
    // After reading a file older than the current version.
    virtual void UpgradeAfterLoad(int32_t file_version) {}
    // Containers select or deselect every child but `except`.
    virtual void SelectChildren(bool selected, CDocOb* except) {}
    virtual void SetSelected(bool selected, bool exclusive);
    virtual uint32_t GetTypeFlags();
    virtual KvPoint GetViewOrigin(int32_t view_kind) { return {}; }
    // Selected itself, or inside a container that is.
    virtual bool IsInSelection();
    // Containers take the child out of their list (not deleting it) and
    // return it; other objects hold no children.
    virtual CDocOb* RemoveChild(CDocOb* child) { return nullptr; }

    // A plain document object has no parameters and no features.
    ParameterIterator* IterateParameters() override;

    Module_Info* GetType() const { return type_; }
    void SetType(Module_Info* type) { type_ = type; }
    // The containing container; null for the top one and before insertion.
    CDocOb* GetParent() const { return parent_; }
    bool IsSelected() const { return selected_ != 0; }
    uint8_t debug_mark() const { return debug_mark_; }
    void set_debug_mark(uint8_t mark) { debug_mark_ = mark; }

    // The application of the owning document, or null.
    ApplicationLink* GetApplication();
    void SetDocumentModified();
    void RequestRefresh();
    void CancelRefresh();
    // Moves the rectangle of that view so its top-left corner is (x, y).
    void MoveTo(int32_t x, int32_t y, int32_t view_kind);

    // A new object of the registered type of that name (its creation hook
    // run); null when no such type exists. The caller owns it.
    static CDocOb* CreateByTypeName(const std::string& type_name);

protected:
    // The stored type name (or "BI<n>" for a stored legacy number) when the
    // last read found no registered type for it; empty otherwise.
    const std::string& unresolved_type_name() const { return unresolved_type_; }
    bool type_unresolved() const { return type_unresolved_; }
    // Reads a legacy type number as the fields of old files store it: 0 or
    // more names a type (an unregistered one leaves the type null).
    void read_legacy_type(int32_t legacy);

private:

    uint8_t debug_mark_ = 0;
    uint8_t selected_ = 0;
    Module_Info* type_ = nullptr;
    CDocOb* parent_ = nullptr;
    // An object that old files store in place of the parent and that was new
    // there; kept so that later references to it stay valid.
    std::unique_ptr<CObject> dropped_;
    std::string unresolved_type_;
    bool type_unresolved_ = false;
};

// Reads an object reference that must be a CDocOb (or null). `created` tells
// whether the object is new (the caller then owns it).
CDocOb* read_doc_ob(CArchive& ar, bool* created = nullptr);
CArchive& operator>>(CArchive& ar, CDocOb*& object);
