/*
 * Keeps a module's pins and settings as a document and mirrors them into an engine object. Pins
 * come from the type's definitions or from an archive, where reading and the type check are
 * followed by AfterLoad. At an engine build AddToEngine calls CreateEngineObject; later value
 * changes find their engine pin through EnginePinOf, which maps by position in pins_. Removing a
 * pin can take its partner along and reshape the list, so several loops walk a copy or check their
 * bounds again. destroying_ silences announcements during teardown.
 */
#include "document/cug.h"

#include <algorithm>

#include "document/line.h"
#include "document/load_report.h"
#include "document/load_version.h"
#include "document/module_container.h"
#include "document/module_info.h"
#include "document/module_type_resolver.h"
#include "document/panel_services.h"
#include "document/parameter_cug_xtra2.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/plug_io.h"
#include "engine/container_services.h"
#include "engine/ug_base.h"
#include "engine/uplug.h"

KV_IMPLEMENT_SERIAL(CUG, CDocOb, 1, false)

namespace {

enum ModuleCommand : int32_t {
    CMD_NOTHING = 34913,
    CMD_TOGGLE_DISABLED = 34918,
    CMD_ENGINE_MESSAGE = 34920,
};

// The pins that are parameters: inputs, settings and nameable outputs.
class it_parameter_cug_plugs final : public ParameterIterator {
public:
    explicit it_parameter_cug_plugs(const std::vector<CPlug2*>& pins) : pins_(pins) {}
    void First() override {
        i_ = 0;
        skip();
    }
    void Next() override {
        ++i_;
        skip();
    }
    bool IsDone() override { return i_ >= pins_.size(); }
    generic_parameter* Current() override { return i_ < pins_.size() ? pins_[i_] : nullptr; }

private:
    static bool is_parameter(CPlug2* p) {
        if (p->is_inert()) return false;
        const int32_t dir = p->GetDirection();
        return dir == DR_IN || dir == DR_PARAMETER || (dir == DR_OUT && (p->GetFlags() & IO_RENAME));
    }
    void skip() {
        while (i_ < pins_.size() && !is_parameter(pins_[i_])) ++i_;
    }
    // A reference to the module's own list, so the iterator must not outlive the module. Position
    // is kept as an index, which stays usable when the vector reallocates.
    const std::vector<CPlug2*>& pins_;
    size_t i_ = 0;
};

}  // namespace

CUG::CUG(Module_Info* type) : CDocOb(type) {
    if (type) {
        title_ = type->GetDisplayName();
        const InterfaceObjectArray& defs = type->pin_definitions();
        for (size_t i = 0; i < defs.size(); ++i) CreatePlug(static_cast<int>(i), defs[i]);
    }
    // Added with or without a type, so a module created for reading has its title parameter too.
    add_extra_parameter(std::make_unique<parameter_cug_xtra2>(this, "Title", &CUG::SetName, &CUG::GetName, false,
                                                              std::string()));
}

CDocOb* CUG::Create(Module_Info* type) { return new CUG(type); }

CUG::~CUG() {
    // Set before anything else, because RemovePlug below would otherwise notify the parent and
    // re-announce lists for a module that is going away.
    mark_destroying();
    if (engine_) engine_->set_document(nullptr);
    if (CDocOb* parent = GetParent()) {
        if (DocumentLink* doc = parent->GetDocument()) doc->Notify(NC_DELETED, this);
        parent->Notify(NC_CHILD_GONE, notify_arg(this));
    }
    // The pins are then removed from the front until none is left, since one removal may take a
    // partner in the same list with it and make a running index wrong.
    extra_.clear();
    while (!pins_.empty()) RemovePlug(pins_.front());
}

// ---- reading ------------------------------------------------------------------

void CUG::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    const int32_t v = get_load_version();
    // The reads must keep this order, which is the stored one. The base part and the rectangle
    // exist from version 37 on; files up to version 7 carry a type number after the title.
    if (v > 36) CDocOb::Serialize(ar);
    const uint32_t n = ar.ReadCount();
    for (uint32_t i = 0; i < n; ++i) {
        bool created = false;
        CPlug2* pin = ar.ReadObjectOf<CPlug2>(&created);
        if (!pin) continue;
        // A pin read earlier through a wire is held by the archive; a pin
        // that another module has taken already is a damaged file.
        if (!created && !ar.Claim(pin)) throw_archive_error(CArchiveException::badIndex, "pin of another module");
        // Appended directly rather than through AddPlug, so the pins keep the order of the file
        // and the parent gets no notification while reading.
        pin->set_owner(this);
        pins_.push_back(pin);
    }
    title_ = ar.ReadString();
    if (v <= 7) read_legacy_type(ar.ReadInt());
    disabled_ = ar.ReadShort() != 0 ? 1 : 0;
    if (v >= 37) SetRect(VIEW_STRUCTURE, ar.ReadRect());
    if (ValidatesTypeWhileReading()) ValidateLoadedType();
}

void CUG::ValidateLoadedType() {
    // An inert module passes at once, so a second call neither replaces its stand-alone type nor
    // reports the problem again.
    if (IsInert()) return;
    Module_Info* type = GetType();
    if (!type) {
        const std::string name = type_unresolved() ? unresolved_type_name() : std::string();
        make_inert(name, "Unknown module type \"" + name + "\": the module is kept without sound.");
        return;
    }
    const size_t count = type->pin_definitions().size();
    for (CPlug2* p : pins_) {
        if (!p->uses_definition()) continue;
        const int16_t i = p->pin_index();
        // A type with 3 pin definitions accepts indexes 0 to 2; a pin with index 3 or -1 makes the
        // whole module inert. Pins that use no definition were skipped above.
        if (i >= 0 && static_cast<size_t>(i) < count) continue;
        const std::string name = type->GetName();
        make_inert(name, "Module type \"" + name + "\" has no pin " + std::to_string(i) +
                             ": the module is kept without sound.");
        return;
    }
}

void CUG::make_inert(const std::string& type_name, const std::string& message) {
    // A type of its own that names the missing type: no factories, no
    // flags, no pin definitions.
    inert_type_ = std::make_unique<Module_Info>(type_name, "", 0, 0, &CUG::Create, nullptr, 0, "", -1);
    // IsInert compares GetType with this pointer, so giving the module another type later ends the
    // inert state. The type object is owned here and has to live as long as it is set.
    SetType(inert_type_.get());
    report_load_problem(message);
}

void CUG::AfterLoad() {
    CDocOb::AfterLoad();
    // A pin's AfterLoad may change the list, so the loop runs over a copy and looks each pin up in
    // the live list before touching it.
    const std::vector<CPlug2*> list = pins_;
    for (CPlug2* p : list)
        if (std::find(pins_.begin(), pins_.end(), p) != pins_.end()) p->AfterLoad();
}

// ---- document object ------------------------------------------------------------

void CUG::OnCommand(int32_t command_id) {
    if (command_id == CMD_NOTHING) return;
    if (command_id == CMD_TOGGLE_DISABLED) {
        ToggleDisabled();
        return;
    }
    if (command_id == CMD_ENGINE_MESSAGE) {
        if (engine_) engine_->post_gui_message(0, 0);
        return;
    }
    // The offset from the first command is the program number: CMD_FIRST_PROGRAM + 5 sets the text
    // "5". A module without a "Program" parameter still consumes the command.
    if (command_id >= CMD_FIRST_PROGRAM && command_id <= CMD_LAST_PROGRAM) {
        if (generic_parameter* p = FindParameter("Program", false))
            p->SetValueText(std::to_string(command_id - CMD_FIRST_PROGRAM));
        return;
    }
    CDocOb::OnCommand(command_id);
}

CVisualOb* CUG::CreateView(int32_t view_kind) {
    // view_kind doubles as a bit in the type flags, so a type without that bit gets no view of the
    // kind.
    if (IsInert() || !(GetTypeFlags() & static_cast<uint32_t>(view_kind))) return nullptr;
    PanelServices* panel = panel_services();
    return panel ? panel->CreateModuleBox(*this, view_kind) : nullptr;
}

void CUG::DecorateView(CVisualOb& box) {
    if (PanelServices* panel = panel_services()) panel->DecorateModuleBox(*this, box);
}

void CUG::Delete() {
    // Losing its last wire can remove an auto-duplicating pin (see OnPlugDisconnected) and shrink
    // the list. Counting down with a fresh bounds check keeps the index valid.
    for (size_t i = pins_.size(); i-- > 0;)
        if (i < pins_.size()) pins_[i]->DeleteAllWires();
    CDocOb::Delete();
}

KvRect CUG::GetRect(int32_t view_kind) { return view_kind == VIEW_STRUCTURE ? structure_rect_ : KvRect{}; }

void CUG::SetRect(int32_t view_kind, const KvRect& rect) {
    if (view_kind != VIEW_STRUCTURE || rect == structure_rect_) return;
    structure_rect_ = rect;
    Notify(NC_RECT, VIEW_STRUCTURE);
}

void CUG::SetName(const std::string& name) {
    SetDocumentModified();
    title_ = name;
    Notify(NC_NAME, notify_arg(&title_));
    if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(this));
}

ParameterIterator* CUG::IterateParameters() {
    return new DualIterator<generic_parameter>(new it_parameter_cug_plugs(pins_), new it_parameter_list(extra_));
}

void CUG::add_extra_parameter(std::unique_ptr<generic_parameter> parameter) { extra_.push_back(std::move(parameter)); }

void CUG::OrderPinsByIndex() {
    // Two pins without a definition compare as equal, and the stable sort leaves them in their old
    // order: (x, 2, y, 0) becomes (0, 2, x, y).
    std::stable_sort(pins_.begin(), pins_.end(), [](CPlug2* a, CPlug2* b) {
        const bool da = a->uses_definition(), db = b->uses_definition();
        if (da != db) return da;
        return da && a->pin_index() < b->pin_index();
    });
}

// ---- pins ---------------------------------------------------------------------------

CPlug2* CUG::CreatePlug(int index, const InterfaceObject& def) {
    const auto i = static_cast<int16_t>(index);
    CPlug2* pin;
    // Direction is tested before the rename flag, so a container IO pin becomes a CPlugIO2 even
    // when its definition also has IO_RENAME.
    if (def.get_direction() == DR_CONTAINER_IO)
        pin = new CPlugIO2(this, i, std::string(), def.get_name());
    else if (def.get_flags() & IO_RENAME)
        pin = new CPlugNameable(this, i, def.get_default(), def.get_name());
    else
        pin = new CPlug2(this, i, def.get_default());
    AddPlug(pin);
    return pin;
}

void CUG::AddPlug(CPlug2* pin) {
    if (std::find(pins_.begin(), pins_.end(), pin) != pins_.end()) return;
    pin->set_owner(this);
    auto at = pins_.end();
    // Otherwise the pin goes before the first one with a higher index, hence after those with an
    // equal one: adding index 1 to 0, 1, 3 gives 0, 1, 1, 3 with the new pin third.
    if (!pins_.empty() && pins_.back()->GetDirection() == DR_CONTAINER_IO && pin->GetDirection() != DR_PARAMETER) {
        at = pins_.end() - 1;  // the unpaired spare stays last
    } else {
        at = std::find_if(pins_.begin(), pins_.end(),
                          [pin](CPlug2* p) { return p->pin_index() > pin->pin_index(); });
    }
    pins_.insert(at, pin);
    if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(this));
}

void CUG::RemovePlug(CPlug2* pin) {
    const auto it = std::find(pins_.begin(), pins_.end(), pin);
    if (it == pins_.end()) return;
    // Both links are cut before the partner is removed. The nested RemovePlug then finds no
    // partner and does not come back to this pin.
    if (CPlugIO2* partner = pin->GetPartner()) {
        if (auto* io = dynamic_cast<CPlugIO2*>(pin)) io->SetPartner(nullptr);
        partner->SetPartner(nullptr);
        if (CUG* other = partner->owner(); other && partner != pin) other->RemovePlug(partner);
    }
    // The partner's removal may have changed the list (in a damaged patch
    // even removed this pin).
    const auto at = std::find(pins_.begin(), pins_.end(), pin);
    if (at == pins_.end()) return;
    pins_.erase(at);
    // The pin is gone from here on; callers such as OnPlugDisconnected must not use their pointer
    // after the call.
    delete pin;
    if (destroying_) return;
    if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(this));
    reannounce_auto_lists();
}

void CUG::OnPlugsChanged(CPlug2*) {
    if (destroying_) return;
    if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(this));
    reannounce_auto_lists();
}

void CUG::reannounce_auto_lists() {
    // A copy again, because a request sent upstream may end in a change to pins_; the lookup skips
    // pins that have been removed meanwhile.
    const std::vector<CPlug2*> list = pins_;
    for (CPlug2* p : list)
        if (std::find(pins_.begin(), pins_.end(), p) != pins_.end() && p->IsAutoList())
            p->RequestUpstream(p, UC_CHOICES_MAY_HAVE_CHANGED);
}

void CUG::OnPlugDisconnected(CPlug2* pin) {
    if (destroying_) return;
    // The pin goes only when it and its partner both have no wires. One wire on either side of the
    // container boundary keeps the pair.
    if (!(pin->GetFlags() & IO_AUTODUPLICATE) || !pin->wires().empty()) return;
    CPlugIO2* partner = pin->GetPartner();
    if (partner && !partner->wires().empty()) return;
    RemovePlug(pin);
}

std::string CUG::ExpandPlugList(CPlug2*, const std::string& list_text) {
    // With wired auto-duplicating pins named "A" and "B" the result is "A,B"; the unwired spare
    // contributes nothing.
    if (list_text != "{AUTO}") return list_text;
    std::string names;
    for (CPlug2* p : pins_) {
        if (!(p->GetFlags() & IO_AUTODUPLICATE) || p->wires().empty()) continue;
        if (!names.empty()) names += ",";
        names += p->GetName();
    }
    return names.empty() ? "<none>" : names;
}

CPlug2* CUG::FindPlug(const std::string& name) {
    for (CPlug2* p : pins_)
        if (p->HasName(name)) return p;
    return nullptr;
}

// n is counted down only on pins that match both direction and datatype, so 0 gives the first
// match and 1 the second. A negative n gives null.
CPlug2* CUG::FindPlugByType(int32_t direction, int32_t datatype, int n) {
    for (CPlug2* p : pins_)
        if (p->GetDirection() == direction && p->GetDatatype() == datatype && n-- == 0) return p;
    return nullptr;
}

CPlug2* CUG::PlugAt(int n) {
    return n >= 0 && static_cast<size_t>(n) < pins_.size() ? pins_[static_cast<size_t>(n)] : nullptr;
}

CPlugIO2* CUG::SpareIOPin() {
    for (size_t i = pins_.size(); i-- > 0;)
        if (pins_[i]->GetDirection() == DR_CONTAINER_IO) return dynamic_cast<CPlugIO2*>(pins_[i]);
    return nullptr;
}

std::vector<CPlug2*> CUG::ShownPins() {
    std::vector<CPlug2*> shown;
    for (CPlug2* p : pins_)
        if (p->IsShown()) shown.push_back(p);
    return shown;
}

ModuleContainer* CUG::container() { return dynamic_cast<ModuleContainer*>(GetParent()); }

// ---- engine -----------------------------------------------------------------------------

ug_base* CUG::CreateEngineObject() {
    // The pending mark and the old engine pointer are dropped before the disabled check, so a
    // module that is skipped in this build does not keep pointing at an earlier engine object.
    SetPending(false);
    engine_ = nullptr;
    if (IsDisabled()) return nullptr;
    Module_Info* type = GetType();
    engine_ = type ? type->CreateEngineObject() : nullptr;
    if (engine_) engine_->setup_from_document(this);
    return engine_;
}

void CUG::AddToEngine(ug_container_services* engine_container, ug_base* program_owner) {
    ug_base* u = CreateEngineObject();
    if (!u) return;
    engine_container->add_unit_generator(u);
    if (GetTypeFlags() & MF_IO_MODULE) {
        for (CPlug2* p : pins_) {
            CPlugIO2* partner = p->GetPartner();
            if (!partner || (p->GetFlags() & IO_DOC_ONLY) || !partner->owner()) continue;
            UPlug* a = EnginePinOf(p);
            UPlug* b = partner->owner()->EnginePinOf(partner);
            // A partner whose module has no engine object yet gives null here. The pair can still
            // be joined when that module is added, as both directions are set at once.
            if (!a || !b) continue;
            a->partner = b;
            b->partner = a;
        }
    }
    u->set_program_owner(program_owner);
    u->apply_document_values();
}

UPlug* CUG::EnginePinOf(CPlug2* pin) {
    if (!engine_) return nullptr;
    int index = 0;
    for (CPlug2* p : pins_) {
        // Must count the way the engine numbers its pins: for an input, a document-only pin and an
        // output, the output is engine pin 1. Asking for a skipped pin, or one past the engine's
        // count, gives null.
        const bool counted = !p->IsUnusedSpare() && !(p->GetFlags() & IO_DOC_ONLY);
        if (p == pin) return counted && index < engine_->plug_count() ? engine_->get_plug(index) : nullptr;
        if (counted) ++index;
    }
    return nullptr;
}

void CUG::OnPlugValueChanged(CPlug2* pin) {
    if (!engine_) return;
    const uint32_t flags = pin->GetFlags();
    if (flags & IO_DOC_ONLY) return;
    // Without IO_DOC_VALUED the text is sent only for an input or setting that has no engine
    // connection; a connected pin gets its value from the wire, and an output does not take one
    // from the document.
    if (!(flags & IO_DOC_VALUED)) {
        if (pin->CountEngineConnections() > 0) return;
        const int32_t dir = pin->GetDirection();
        if (dir != DR_IN && dir != DR_PARAMETER) return;
    }
    if (UPlug* e = EnginePinOf(pin)) e->post_value_text(pin->GetValueText());
}

void CUG::SendToEngineClones(int32_t code, int32_t value) {
    // Starts at the module's own engine object and follows the clone chain, so nothing is posted
    // while there is no engine object.
    for (ug_base* u = engine_; u; u = u->next_clone()) u->post_gui_message(code, value);
}

void CUG::UpdateDebugTitle() {
    if (!engine_) return;
    std::string text;
    // A per-voice object without flag 0x4000, with sort order 12, voice 3 and title "Osc", shows
    // as "+12v3 Osc". A negative sort order shows as "?", and a negative voice index is left out.
    if (engine_->has_flag(UGF_PER_VOICE)) text += engine_->has_flag(0x4000) ? "*" : "+";
    text += engine_->sort_order() < 0 ? std::string("?") : std::to_string(engine_->sort_order());
    if (engine_->voice_index() >= 0) text += "v" + std::to_string(engine_->voice_index()) + " ";
    text += title_;
    // The text is a local, so a listener has to take what it needs during the call.
    Notify(NC_NAME, notify_arg(&text));
}

bool CUG::MarkFeedbackWiresTo(CUG* module) {
    bool any = false;
    for (CPlug2* p : pins_) {
        if (p->GetDirection() != DR_OUT) continue;
        for (CLine2* w : p->wires()) {
            CPlug2* far = w->FarEnd(p);
            if (far && far->owner() == module) {
                w->MarkAsFeedback();
                any = true;
            }
        }
    }
    return any;
}

// ---- settings ------------------------------------------------------------------------------

void CUG::CopySettingsFrom(CUG* other) {
    // Wires are copied for all pins before any value text is set. Pins whose name has no match
    // here are passed over.
    const std::vector<CPlug2*> theirs = other->pins();
    for (size_t i = theirs.size(); i-- > 0;)
        if (CPlug2* mine = FindPlug(theirs[i]->GetName())) mine->CopyWiresFrom(theirs[i]);
    for (size_t i = theirs.size(); i-- > 0;)
        if (CPlug2* mine = FindPlug(theirs[i]->GetName())) mine->SetValueText(theirs[i]->GetValueText());
    // Panel rectangles are kept by the classes that have one.
    SetRect(VIEW_PANEL, other->GetRect(VIEW_PANEL));
    SetRect(VIEW_STRUCTURE, other->GetRect(VIEW_STRUCTURE));
    SetName(other->GetName());
    // Written directly: unlike ToggleDisabled, this sends no NC_DISABLED and restarts nothing, so
    // the flag counts from the next engine build.
    disabled_ = other->disabled_;
}

void CUG::ToggleDisabled() {
    disabled_ = disabled_ ? 0 : 1;
    Notify(NC_DISABLED, notify_arg(&disabled_));
    ApplicationLink* app = GetApplication();
    // The flag is read only when engine objects are created, so a running engine has to be rebuilt
    // for the change to be heard.
    if (app && app->IsEngineRunning()) app->RestartSound();
}

bool CUG::ShowsTitleOnPanel() {
    // A module without this parameter shows its title, as does one with a value text other than
    // "0".
    generic_parameter* p = FindParameter("Show Title On Panel", false);
    return !(p && p->GetValueText() == "0");
}
