#pragma once
// The document object of one module: its pins in pin-index order, its extra
// parameters ("Title" first), its title, its disabled flag and its rectangle
// in the structure view. At every engine build it makes the module's engine
// object and remembers it while the engine exists.
//
// A module read from a file whose type is not registered, or one of whose
// pins has an index its type does not declare, is inert: it keeps what was
// read, but has no view, no engine object and inert pins. One message naming
// the type is shown while it is read.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/doc_ob.h"
#include "document/has_parameters.h"
#include "document/refreshable.h"

class CLine2;
class CPlug2;
class CPlugIO2;
class InterfaceObject;
class ModuleContainer;
class UPlug;
class ug_base;
class ug_container_services;

class CUG : public CDocOb, public Refreshable {
    KV_DECLARE_SERIAL(CUG)
public:
    // With a type: the title is the type's display name and there is one pin
    // per pin definition, in order. "Title" is the first extra parameter.
    explicit CUG(Module_Info* type = nullptr);
    ~CUG() override;
    // The registry's default document factory.
    static CDocOb* Create(Module_Info* type);

    // ---- document object
    void Serialize(CArchive& ar) override;
    // The base part, then every pin's AfterLoad in pin order.
    void AfterLoad() override;
    void OnCommand(int32_t command_id) override;
    // The panel layer's module box when the type has a visual of that kind.
    CVisualOb* CreateView(int32_t view_kind) override;
    void DecorateView(CVisualOb& box) override;
    // Every pin, from the last, deletes its wires; then the base Delete.
    void Delete() override;
    KvRect GetRect(int32_t view_kind) override;
    // View 256 only, when the rectangle differs: stored, code 35 with 256.
    void SetRect(int32_t view_kind, const KvRect& rect) override;
    std::string GetName() override { return title_; }
    // Marks modified, stores, code 10 with the title, then code 14 to the
    // parent (also when the title is unchanged).
    void SetName(const std::string& name) override;
    void UpgradeAfterLoad(int32_t) override {}
    // The pins that are parameters, then the extra parameters.
    ParameterIterator* IterateParameters() override;
    void Refresh() override {}

    // ---- module operations
    // "{AUTO}" becomes the names of the wired auto-duplicating pins (or
    // "<none>"); any other text is returned unchanged.
    virtual std::string ExpandPlugList(CPlug2* pin, const std::string& list_text);
    // Engine build: the engine object joins the engine container, IO pins
    // are partnered across the boundary, the program owner is set and the
    // document's value texts reach the engine pins.
    virtual void AddToEngine(ug_container_services* engine_container, ug_base* program_owner);
    // A new engine object bound to this document, or null (disabled, inert,
    // or a type without one).
    virtual ug_base* CreateEngineObject();
    // The partner goes too (on its module); the pin is destroyed; code 14 to
    // the parent; "{AUTO}" lists re-announced. While the module is being
    // destroyed the announcements are left out.
    virtual void RemovePlug(CPlug2* pin);
    // Code 14 to the parent, then "{AUTO}" lists re-announced.
    virtual void OnPlugsChanged(CPlug2* pin);
    // The pin's value text reaches its engine pin (through the engine's
    // messages while the engine runs).
    virtual void OnPlugValueChanged(CPlug2* pin);
    virtual void OnUpstreamRequest(CPlug2* own_pin, CPlug2* requesting_pin, int32_t code) {}
    virtual void OnWireAdded(CLine2* wire) {}
    // An auto-duplicating pin that has become an idle spare is removed.
    virtual void OnPlugDisconnected(CPlug2* pin);
    virtual void SetProgram(int32_t program) {}
    virtual void ForgetEngineObject() { engine_ = nullptr; }
    // The disabled flag; an inert module counts as disabled.
    virtual bool IsDisabled() { return disabled_ != 0 || IsInert(); }
    // The engine's view of the module as a title (per-voice mark, sort
    // order, voice), sent as code 10; the title itself stays.
    virtual void UpdateDebugTitle();

    // ---- pins
    // A new pin for the definition (IO pin, nameable pin or plain pin),
    // inserted in order; code 14 to the parent.
    CPlug2* CreatePlug(int index, const InterfaceObject& definition);
    // Owner set, inserted in order (once), code 14 to the parent.
    void AddPlug(CPlug2* pin);
    CPlug2* FindPlug(const std::string& name);
    CPlug2* FindPlugByType(int32_t direction, int32_t datatype, int n);
    CPlug2* PlugAt(int n);
    int PlugCount() const { return static_cast<int>(pins_.size()); }
    const std::vector<CPlug2*>& pins() const { return pins_; }
    // Searching from the end, the first pin whose direction is
    // DR_CONTAINER_IO (the unpaired spare), or null.
    CPlugIO2* SpareIOPin();
    // The pins the structure view shows, in pin order.
    std::vector<CPlug2*> ShownPins();

    // ---- engine
    ug_base* engine_object() const { return engine_; }
    // The engine pin of a document pin: counted over the pins before it,
    // leaving out idle spares and document-only pins. Null without one.
    UPlug* EnginePinOf(CPlug2* pin);
    // Posts (code, value) to the engine object and each of its voice clones.
    void SendToEngineClones(int32_t code, int32_t value);
    // Marks as feedback every wire from an output of this module to a pin of
    // `module`; true when there was one.
    bool MarkFeedbackWiresTo(CUG* module);
    bool IsPending() const { return pending_.load() != 0; }
    void SetPending(bool pending) { pending_.store(pending ? 1 : 0); }

    // ---- settings
    // Takes over the wires, value texts, rectangles, title and disabled flag
    // of another module of the same type (pins matched by name).
    void CopySettingsFrom(CUG* other);
    // Flips the disabled flag, notifies code 19 and restarts a running
    // engine so that the module leaves or rejoins it.
    void ToggleDisabled();
    bool disabled_flag() const { return disabled_ != 0; }
    // False when the module has a parameter "Show Title On Panel" whose
    // value text is "0".
    bool ShowsTitleOnPanel();
    // The container the module is in, or null.
    ModuleContainer* container();
    const std::vector<std::unique_ptr<generic_parameter>>& extra_parameters() const { return extra_; }

    // ---- inert modules
    bool IsInert() const { return inert_type_ != nullptr && GetType() == inert_type_.get(); }
    // Checks the type and the pin indexes of a module just read and makes it
    // inert (with its message) when they do not fit. A derived class that
    // replaces the type after this part is read calls it again.
    void ValidateLoadedType();

protected:
    void add_extra_parameter(std::unique_ptr<generic_parameter> parameter);
    // Whether Serialize checks the type and the pin indexes just read; a
    // class that finds its type after the module part says no and checks
    // itself.
    virtual bool ValidatesTypeWhileReading() const { return true; }
    // Pins with a definition in index order, then the others as they were.
    void OrderPinsByIndex();
    // Derived destructors call it first so that the removal of their pins
    // announces nothing.
    void mark_destroying() { destroying_ = true; }
    bool destroying() const { return destroying_; }

private:
    void reannounce_auto_lists();
    void make_inert(const std::string& type_name, const std::string& message);

    std::atomic<uint8_t> pending_{0};
    std::vector<std::unique_ptr<generic_parameter>> extra_;
    ug_base* engine_ = nullptr;
    std::vector<CPlug2*> pins_;  // owned
    std::string title_;
    uint8_t disabled_ = 0;
    KvRect structure_rect_{0, 0, 20, 20};
    bool destroying_ = false;
    std::unique_ptr<Module_Info> inert_type_;
};
