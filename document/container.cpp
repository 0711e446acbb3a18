/*
 * Holds the objects of one patch level, loads them from files of many versions, shows them in
 * windows and copies them between patches. Insertion goes through InsertChild, which refuses
 * cycles and second owners and keeps modules before wires; AddChild adds the notifications.
 * Serialize fills the list without that notification, and AfterLoad then finishes the children.
 * Copy writes the chosen children to a process-wide buffer, Paste reads it back under a scratch
 * parent before moving the objects here, and InsertFromFile chains the two. Lookups such as the
 * document climb through the parents.
 */
#include "document/container.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "common/cfile.h"
#include "common/iterator.h"
#include "common/shared_random.h"
#include "document/archive/archive_exception.h"
#include "document/archive/byte_source.h"
#include "document/file_services.h"
#include "document/hosted_library_module.h"
#include "document/it_doc_ob.h"
#include "document/legacy_graphic_objects.h"
#include "document/line.h"
#include "document/load_version.h"
#include "document/message_box.h"
#include "document/module_info.h"
#include "document/module_type_resolver.h"
#include "document/node_visitor.h"
#include "document/parameter_cug_xtra.h"
#include "document/panel_services.h"
#include "document/patch_document.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/plug_io.h"
#include "gui/skins/skin_manager.h"
#include "gui/visual_ob.h"

KV_IMPLEMENT_SERIAL(CContainer, CUG_with_patches, 95, true)

namespace {

// Module types are found and compared by this exact text, so it has to match the registered type
// name.
constexpr const char* kPatchSelect = "Patch Select";
constexpr const char* kHostedVstPlugin = "VST Plugin";

// The container that Copy ran on last; it does not count as selected. (The
// clipboard serves every instance, as the system's would; containers of
// other instances are destroyed on their own threads.)
std::atomic<CContainer*> g_copy_root{nullptr};

bool is_patch_select(CDocOb* o) {
    Module_Info* t = o->GetType();
    // An object without a type counts as no match.
    return t && t->GetName() == kPatchSelect;
}

// The container's children that are parameters, in children order.
class it_parameter_container final : public ParameterIterator {
public:
    explicit it_parameter_container(CContainer& container) : children_(container) {}
    // First and Next both end with skip, so the position rests on a parameter or at the end, and
    // the cast in Current succeeds whenever IsDone is false.
    void First() override {
        children_.First();
        skip();
    }
    void Next() override {
        children_.Next();
        skip();
    }
    bool IsDone() override { return children_.IsDone(); }
    generic_parameter* Current() override { return dynamic_cast<generic_parameter*>(children_.Current()); }

private:
    void skip() {
        while (!children_.IsDone() && !dynamic_cast<generic_parameter*>(children_.Current())) children_.Next();
    }
    it_doc_ob children_;
};

}  // namespace

// ---- construction ------------------------------------------------------------------------

CContainer::CContainer(Module_Info* type) : CUG_with_patches(type) {
    // Without a type, as for the scratch container in Paste, there are no program names and the
    // skin stays null.
    if (type) {
        for (int i = 0; i < kProgramCount; ++i) program_names_[static_cast<size_t>(i)] = "Patch " + std::to_string(i + 1);
        skin_ = SkinManager::Instance().FindSkin("default");
    }
    // These three, of kinds 0, 1 and 2, are added with or without a type.
    for (int32_t kind = 0; kind < 3; ++kind) add_extra_parameter(std::make_unique<parameter_cug_xtra>(this, kind));
}

CDocOb* CContainer::Create(Module_Info* type) {
    auto* c = new CContainer(type);
    // The child list is still empty here, so this call creates the "IO Mod" child rather than
    // finding one.
    c->GetIOModule();
    return c;
}

CContainer::~CContainer() {
    // Set before anything is torn down, so IsClosing already answers true while the children are
    // deleted.
    mark_destroying();
    if (document_) document_->Notify(NC_DELETED, this);
    CContainer* self = this;
    // Clears the copy root only if it is this container, so no later comparison meets a dead
    // pointer and another container's mark survives.
    g_copy_root.compare_exchange_strong(self, nullptr);
    // Deleting from the back takes the wires before the modules they join. Each child leaves the
    // list before its delete, so code reached from its destructor does not find it there.
    while (!children_.empty()) {
        CDocOb* c = children_.back();
        children_.pop_back();
        delete c;
    }
}

CArchive& operator>>(CArchive& ar, CContainer*& container) {
    container = ar.ReadObjectOf<CContainer>();
    return ar;
}

// ---- children ------------------------------------------------------------------------------

bool CContainer::CanInsert(CDocOb* object) const {
    if (!object || object->GetParent()) return false;
    // Taking in this container or one of its ancestors would close a loop, and every climb through
    // the parents would then run forever.
    for (const CDocOb* up = this; up; up = up->GetParent())
        if (up == object) return false;
    // Catches an object that is in the list while its parent is null, a state Copy creates for a
    // while.
    return std::find(children_.begin(), children_.end(), object) == children_.end();
}

bool CContainer::InsertChild(CDocOb* object) {
    if (!CanInsert(object)) return false;
    // Inserting A, B, a wire w and then C gives C, B, A, w: modules newest first, wires at the end
    // in the order they came.
    object->SetParent(this);
    if (dynamic_cast<CLine2*>(object))
        children_.push_back(object);
    else
        children_.insert(children_.begin(), object);
    return true;
}

CDocOb* CContainer::AddChild(CDocOb* object) {
    // A refused object is not deleted; it still belongs to the caller.
    if (!InsertChild(object)) return nullptr;
    Notify(NC_CHILD_ADDED, notify_arg(object));
    // This child changes what HasPatchSelectChild answers, and so how DecorateView draws this
    // container in the parent's view; the document and the parent are both told.
    if (is_patch_select(object)) {
        if (DocumentLink* doc = GetDocument()) doc->Notify(39, this);
        if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(this));
    }
    return object;
}

// Takes the object out without deleting it, so the caller owns it afterwards. An object that is
// not a child is handed back with no notification.
CDocOb* CContainer::RemoveChild(CDocOb* object) {
    auto it = std::find(children_.begin(), children_.end(), object);
    if (it == children_.end()) return object;
    // Sent while the object is still in the list, so listeners can still find it there.
    Notify(NC_CHILD_GONE, notify_arg(object));
    // Searched again because listeners have run since the first search and a change to the vector
    // would make that iterator invalid.
    children_.erase(std::find(children_.begin(), children_.end(), object));
    if (is_patch_select(object)) {
        if (DocumentLink* doc = GetDocument()) doc->Notify(39, this);
        if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(this));
    }
    return object;
}

std::vector<CUG*> CContainer::ModuleChildren() const {
    std::vector<CUG*> out;
    for (CDocOb* c : children_)
        if (auto* m = dynamic_cast<CUG*>(c)) out.push_back(m);
    return out;
}

CDocOb* CContainer::InsertModule(const std::string& name) {
    static const std::string kHostedPrefix = "*P=";
    // A new container takes its skin from this patch's own set.
    SkinManagerScope skins(&SkinManager::For(GetSkin()));
    // "*P=synth" creates a "VST Plugin" module and gives it the path "synth"; a name without the
    // prefix is used as the type name itself.
    const bool hosted = name.compare(0, kHostedPrefix.size(), kHostedPrefix) == 0;
    CDocOb* object = CDocOb::CreateByTypeName(hosted ? std::string(kHostedVstPlugin) : name);
    if (!object) return nullptr;
    // A refused object has no owner yet, so it is deleted here.
    if (!AddChild(object)) {
        delete object;
        return nullptr;
    }
    if (auto* module = hosted ? dynamic_cast<HostedLibraryModule*>(object) : nullptr) {
        module->SetPluginPath(name.substr(kHostedPrefix.size()));
        module->ApplyVstWorkarounds();
    }
    return object;
}

void CContainer::Accept(NodeVisitor& visitor) {
    visitor.VisitObject(this);
    for (CDocOb* child : children_) visitor.VisitObject(child);
}

// A lookup that can change the patch: when no child carries MF_IO_MODULE, one is created, added
// and shifted by 20 in both directions. The answer is null only when that type cannot be created.
CUG* CContainer::GetIOModule() {
    for (CUG* m : ModuleChildren())
        if (m->GetTypeFlags() & MF_IO_MODULE) return m;
    auto* io = dynamic_cast<CUG*>(CDocOb::CreateByTypeName("IO Mod"));
    if (!io) return nullptr;
    AddChild(io);
    const KvRect r = io->GetRect(VIEW_STRUCTURE);
    io->SetRect(VIEW_STRUCTURE, {r.left + 20, r.top + 20, r.right + 20, r.bottom + 20});
    return io;
}

CLine2* CContainer::CreateWire(CPlug2* from, CPlug2* to) {
    // Tests no connection rule; CPlug2::ConnectPins has done that before it calls here. As a wire,
    // the new object goes to the end of the list.
    auto* w = new CLine2(from, to);
    AddChild(w);
    return w;
}

bool CContainer::HasPatchSelectChild() const {
    // Compares type pointers instead of names, so the registry is searched once and not for each
    // child.
    Module_Info* ps = find_module_type(kPatchSelect);
    if (!ps) return false;
    for (CDocOb* c : children_)
        if (c->GetType() == ps) return true;
    return false;
}

bool CContainer::HasPatchSelect() {
    if (HasPatchSelectChild()) return true;
    // While its controls are shown outside, a container without its own selector also accepts one
    // in its parent, and the question climbs on by the same rule.
    if (ShowControlsOn())
        if (auto* parent = dynamic_cast<CContainer*>(GetParent())) return parent->HasPatchSelect();
    return false;
}

int32_t CContainer::ShowControlsValue() {
    CPlug2* p = FindPlug("Show Controls");
    // The text is read as a decimal number, so "2" gives 2; text that does not start with a number
    // gives 0, as does a missing pin.
    return p ? static_cast<int32_t>(std::strtol(p->GetValueText().c_str(), nullptr, 10)) : 0;
}

void CContainer::SelectChildren(bool selected, CDocOb* except) {
    for (CDocOb* c : children_)
        if (c != except) c->SetSelected(selected, false);
}

bool CContainer::IsInSelection() {
    // Ends the climb at the container being copied. Without it, a child container asked by Copy
    // would count as chosen merely because the copy root is itself selected.
    if (g_copy_root.load() == this) return false;
    if (IsSelected()) return true;
    CDocOb* parent = GetParent();
    return parent ? parent->IsInSelection() : false;
}

void CContainer::Broadcast(int32_t value) {
    for (CDocOb* c : children_) c->Broadcast(value);
}

int CContainer::CountAudioPlugs(int32_t direction) {
    int n = 0;
    // An idle spare pin is not a real connection point yet, so it is left out here and in the two
    // MIDI searches below.
    for (CPlug2* p : pins())
        if (!p->IsUnusedSpare() && p->GetDirection() == direction && p->GetDatatype() == DT_FSAMPLE) ++n;
    return n;
}

CPlug2* CContainer::FindMidiInputPlug() {
    for (CPlug2* p : pins())
        if (!p->IsUnusedSpare() && p->GetDirection() == DR_IN && p->GetDatatype() == DT_MIDI) return p;
    return nullptr;
}

CPlug2* CContainer::FindMidiOutputPlug() {
    for (CPlug2* p : pins())
        if (!p->IsUnusedSpare() && p->GetDirection() == DR_OUT && p->GetDatatype() == DT_MIDI) return p;
    return nullptr;
}

ParameterIterator* CContainer::IterateParameters() {
    // Joins the parameters among the children with this module's own from the base class; the
    // result is newly allocated.
    return new DualIterator<generic_parameter>(new it_parameter_container(*this), CUG::IterateParameters());
}

// ---- document and views ------------------------------------------------------------------------

DocumentLink* CContainer::GetDocument() {
    // Only a container given a document holds the pointer; a nested one climbs to the nearest
    // ancestor that has it. Null means no ancestor has one.
    if (document_) return document_;
    CDocOb* parent = GetParent();
    return parent ? parent->GetDocument() : nullptr;
}

KvRect CContainer::GetViewWindowRect(int32_t kind) {
    if (kind == VIEW_PANEL) return panel_window_;
    if (kind == VIEW_STRUCTURE) return structure_window_;
    return CUG::GetViewWindowRect(kind);
}

void CContainer::SetViewWindowRect(int32_t kind, const KvRect& rect) {
    // Any kind other than the panel is stored as the structure window, while the getter sends
    // unknown kinds to the base class.
    if (kind == VIEW_PANEL)
        panel_window_ = rect;
    else
        structure_window_ = rect;
    SetDocumentModified();
}

KvPoint CContainer::GetViewOrigin(int32_t kind) {
    if (kind == VIEW_PANEL) return panel_origin_;
    if (kind == VIEW_STRUCTURE) return structure_origin_;
    return {};
}

void CContainer::SetViewOrigin(int32_t kind, int32_t x, int32_t y) {
    if (kind == VIEW_PANEL)
        panel_origin_ = {x, y};
    else
        structure_origin_ = {x, y};
}

KvRect CContainer::GetRect(int32_t kind) { return kind == VIEW_PANEL ? panel_rect_ : CUG::GetRect(kind); }

void CContainer::SetRect(int32_t kind, const KvRect& rect) {
    if (kind != VIEW_PANEL) {
        CUG::SetRect(kind, rect);
        return;
    }
    // An unchanged rectangle sends no notification.
    if (rect == panel_rect_) return;
    panel_rect_ = rect;
    Notify(NC_RECT, VIEW_PANEL);
}

void CContainer::AddPropertiesPanel(CVisualOb& group) {
    const int32_t kind = group.GetViewId();
    // The view kind doubles as a bit: this records the window as open, ClearFlags removes the bit,
    // and ReopenWindows reads it.
    open_windows_ |= static_cast<uint32_t>(kind);
    if (kind == VIEW_PROPERTIES) {
        CUG::AddPropertiesPanel(group);
        return;
    }
    PanelServices* panel = panel_services();
    CVisualOb* root = panel ? panel->CreatePanelRoot(*this) : nullptr;
    if (!root) return;
    // A child without a view of this kind is left out.
    for (CDocOb* c : children_)
        if (CVisualOb* v = c->CreateView(kind)) root->AddChild(v);
    CVisualOb* outer = root;
    // A group that is a view itself gets the bare root. Otherwise the root is wrapped in scrolling
    // first and, on a panel with a "Patch Select" child, in the selector, which so stays outside
    // the scrolled area.
    if (!group.HasFlag(VF_VIEW)) {
        if (CVisualOb* scroll = panel->CreateScrollDecorator(root, 0, GetViewOrigin(kind))) outer = scroll;
        if (kind == VIEW_PANEL && HasPatchSelectChild()) outer = WrapWithPatchSelector(outer);
    }
    group.AddOwnedChild(outer);
}

void CContainer::OnCommand(int32_t command_id) {
    const bool strip = command_id == CMD_COPY_PROGRAMS ||
                       (command_id >= CMD_LOAD_BANK && command_id <= CMD_SAVE_INST) ||
                       (command_id >= CMD_FIRST_PROGRAM && command_id <= CMD_LAST_PROGRAM);
    // Anything outside these ranges stops here and does not reach the base class.
    if (strip) CUG_with_patches::OnCommand(command_id);
}

CVisualOb* CContainer::CreateView(int32_t kind) {
    if (kind != VIEW_PANEL) return CUG::CreateView(kind);
    PanelServices* panel = panel_services();
    return panel && ShowControlsOn() ? panel->CreateControlFrame(*this) : nullptr;
}

void CContainer::AddPanelVisuals(CVisualOb& group) {
    PanelServices* panel = panel_services();
    if (!panel || !ShowControlsOn()) return;
    CVisualOb* controls = panel->CreateControlsGroup(*this);
    if (!controls) return;
    for (CDocOb* c : children_) {
        // Controls of this class get a frame built around the child itself; other children supply
        // their own panel view, which may be null.
        CVisualOb* v = is_kind_of_class_named(*c, "control_ob_base") ? panel->CreateControlFrame(*c)
                                                                      : c->CreateView(VIEW_PANEL);
        if (v) controls->AddOwnedChild(v);
    }
    group.AddOwnedChild(controls);
    controls->SetFlags(VF_CENTRE, true);
}

void CContainer::DecorateView(CVisualOb& box) {
    CUG::DecorateView(box);
    if (HasPatchSelectChild())
        if (PanelServices* panel = panel_services()) panel->AddProgramStrip(*this, box);
    // Value 1 shows the controls on the parent's panel through CreateView, so only 2 draws them on
    // the module.
    if (ShowControlsValue() == 2) AddPanelVisuals(box);
    // The argument is the address of the flag, which tells listeners which flag is meant, not its
    // value.
    Notify(NC_FLAG_TOGGLED, notify_arg(&spare_hidden_));
}

void CContainer::OpenStructureWindow() {
    if (DocumentLink* doc = GetDocument()) doc->OpenWindow(this, VIEW_STRUCTURE, GetName(), -1);
}

void CContainer::ReopenWindows() {
    // A container with no window of its own open ends the walk, so windows recorded further down
    // inside it are not reopened either.
    if (open_windows_ == 0) return;
    if (open_windows_ & 0x100) OpenStructureWindow();
    if (open_windows_ & 0x80) OpenPanelWindow();
    for (CUG* m : ModuleChildren())
        if (auto* c = dynamic_cast<CContainer*>(m)) c->ReopenWindows();
}

void CContainer::OnPlugValueChanged(CPlug2* pin) {
    CUG::OnPlugValueChanged(pin);
    if (pin && pin->GetName() == "Show Controls")
        if (CDocOb* parent = GetParent()) {
            // Whether CreateView gives a view depends on this value. The pair of notifications
            // lets the parent's views drop this container and build it again, though it stays in
            // the parent's child list throughout.
            parent->Notify(NC_CHILD_GONE, notify_arg(this));
            parent->Notify(NC_CHILD_ADDED, notify_arg(this));
        }
}

void CContainer::UpdateDebugTitle() {
    for (CUG* m : ModuleChildren()) m->UpdateDebugTitle();
    CUG::UpdateDebugTitle();
}

void CContainer::SetSkin(SkinInfo* skin) {
    skin_ = skin;
    Notify(NC_SKIN, 0);
}

// ---- reading ----------------------------------------------------------------------------------------

namespace {
// The current object for a graphic object of an old file: a line of a file
// older than version 45 becomes a wire between its two pins (none when a
// pin is missing); a panel box of a file older than version 10 becomes a
// "Panel Group" with its label and its rectangle on the panel. Anything
// else is dropped.
CDocOb* convert_legacy_object(CGraphicObject& legacy, int32_t version) {
    if (auto* line = dynamic_cast<CLine*>(&legacy)) {
        if (version >= 45 || !line->from() || !line->to()) return nullptr;
        // The result has no parent yet; the caller inserts it.
        return CLine2::FromLegacyLine(line->from(), line->to());
    }
    if (auto* box = dynamic_cast<CPanelBox*>(&legacy)) {
        if (version >= 10) return nullptr;
        CDocOb* group = CDocOb::CreateByTypeName("Panel Group");
        if (!group) return nullptr;
        group->SetName(box->label());
        group->SetRect(VIEW_PANEL, box->rect());
        return group;
    }
    return nullptr;
}
}  // namespace

void CContainer::Serialize(CArchive& ar) {
    // Containers can only be read, so storing ends in an exception before any byte is written.
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    // The base class fields come first in the stream. From here each read must follow the file's
    // order, since one field too many or too few shifts all that follow.
    CUG_with_patches::Serialize(ar);
    const int32_t v = get_load_version();
    // Old files store the children as a counted list, newer ones with a
    // 32-bit count.
    const uint32_t n = v < 10 ? ar.ReadCount() : ar.ReadDWord();
    // Children are read as shared objects: one that cannot be a child here
    // (not a document object, owned elsewhere, this container itself in a
    // damaged file) stays with the archive, which deletes it after the
    // read, when later references to it are done.
    for (uint32_t i = 0; i < n; ++i) {
        CObject* o = ar.ReadSharedObject(nullptr);
        if (auto* legacy = dynamic_cast<CGraphicObject*>(o)) {
            // Without the claim the object is not ours to convert, so it is passed over.
            if (!ar.Claim(o)) continue;
            CDocOb* converted = convert_legacy_object(*legacy, v);
            // Later references in the file may still name the old object.
            ar.KeepUntilEnd(std::unique_ptr<CObject>(o));
            if (converted) InsertChild(converted);
            continue;
        }
        auto* d = dynamic_cast<CDocOb*>(o);
        // CanInsert comes before Claim: a refused object stays with the archive, and once claimed
        // the object is certain to be accepted, so it cannot be left without an owner.
        if (!d || !CanInsert(d) || !ar.Claim(o)) continue;
        InsertChild(d);
    }
    for (CDocOb* c : children_) c->SetParent(this);
    // A file of version 94950 has no such field and keeps the empty rectangle; 94951 is the first
    // to carry it.
    if (v > 94950) panel_rect_ = ar.ReadRect();
    panel_window_ = ar.ReadRect();
    structure_window_ = ar.ReadRect();
    if (v > 27) {
        panel_origin_.x = ar.ReadInt();
        panel_origin_.y = ar.ReadInt();
        structure_origin_.x = ar.ReadInt();
        structure_origin_.y = ar.ReadInt();
    }
    if (v > 8) open_windows_ = ar.ReadDWord();
    // The name is read only from version 48 on; older files get the default skin without touching
    // the stream.
    SetSkin(SkinManager::Instance().FindSkin(v >= 48 ? ar.ReadString() : std::string("default")));
    if (v >= 50) {
        const uint32_t count = ar.ReadCount();
        std::vector<std::string> names;
        for (uint32_t i = 0; i < count; ++i) {
            std::string s = ar.ReadString();
            // Surplus names are still read, to keep the stream in step, but dropped: of 130 stored
            // names the last two are lost.
            if (i < static_cast<uint32_t>(kProgramCount)) names.push_back(std::move(s));
        }
        // A shorter list is filled up with empty names, so every program index below kProgramCount
        // is valid.
        names.resize(kProgramCount);
        program_names_ = std::move(names);
        current_program_ = ar.ReadInt();
        // A stored number outside the program range falls back to the first program.
        if (current_program_ < 0 || current_program_ >= kProgramCount) current_program_ = 0;
    }
    if (v > 94950) spare_hidden_ = ar.ReadByte() != 0 ? 1 : 0;
    // Done after the last field has been read; with no registered "Container" type the loaded one
    // stays.
    if (v < 94811) {
        if (Module_Info* t = find_module_type("Container")) {
            SetType(t);
            ValidateLoadedType();
        }
    }
}

void CContainer::AfterLoad() {
    CUG::AfterLoad();
    // The flag was read before the pin could be set, so it is applied now, after the base class
    // has finished its own loading.
    if (CPlug2* spare = FindPlug("Spare")) spare->set_hidden(spare_hidden_ != 0);
    // A child may change the list in its AfterLoad, hence indexes instead of iterators and the
    // second bounds test. If five children shrink to three at index 4, index 3 is skipped and the
    // loop goes on at 2.
    for (size_t i = children_.size(); i-- > 0;)
        if (i < children_.size()) children_[i]->AfterLoad();
}

// ---- editing --------------------------------------------------------------------------------------------

std::vector<uint8_t>& CContainer::Clipboard() {
    static std::vector<uint8_t> bytes;
    return bytes;
}

bool CContainer::Copy() {
    // Checked before anything is touched, so a refusal leaves both the parents and the clipboard
    // unchanged.
    for (CDocOb* c : children_) {
        if (c->IsSelected() && (c->GetTypeFlags() & MF_IO_MODULE)) {
            show_message_box("Can't Copy (or Cut) an 'IO Module'. Please un-select it and try again",
                             MessageIcon::exclamation);
            return false;
        }
    }
    // Must be set before IsInSelection is asked below, because that climb stops at this mark.
    g_copy_root.store(this);
    std::vector<CDocOb*> chosen;
    for (CDocOb* c : children_)
        if (c->IsInSelection()) chosen.push_back(c);
    // The parents come back however the write ends.
    struct RestoreParents {
        // Runs on a normal return and when the write throws, so no child is left with a null
        // parent.
        CContainer* self;
        ~RestoreParents() {
            for (CDocOb* c : self->children_) c->SetParent(self);
        }
    } restore{this};
    for (CDocOb* c : chosen) c->SetParent(nullptr);
    // Written aside: a copy that fails leaves the clipboard as it was.
    std::vector<uint8_t> bytes;
    {
        // The archive has its own block so that it is gone before the bytes are moved to the
        // clipboard.
        CArchive ar(bytes);
        // With nothing selected this writes a count of 0; the copy succeeds and replaces the
        // former clipboard.
        ar.WriteDWord(static_cast<uint32_t>(chosen.size()));
        for (CDocOb* c : chosen) ar.WriteObject(c);  // the object classes are read-only: the write-only error
    }
    Clipboard() = std::move(bytes);
    return true;
}

KvPoint CContainer::NewObjectPosition(int32_t kind) {
    const KvRect w = GetViewWindowRect(kind);
    const KvPoint o = GetViewOrigin(kind);
    const int r1 = shared_random_next();
    const int r2 = shared_random_next();
    // The middle of the visible area in view coordinates, shifted by -7 to 8 so that repeated
    // inserts do not cover each other. A window from (30, 30) to (530, 330) with origin (0, 0)
    // gives (250, 150) before the shift.
    return {(w.left + w.right) / 2 - w.left + o.x + (r1 & 15) - 7, (w.top + w.bottom) / 2 - w.top + o.y + (r2 & 15) - 7};
}

namespace {

// The objects of the clipboard, read whole; an unreadable clipboard gives
// none (and false).
bool read_clipboard(CContainer& scratch, std::vector<std::unique_ptr<CDocOb>>& objects) {
    const std::vector<uint8_t>& bytes = CContainer::Clipboard();
    // Nothing copied yet is not an error: Paste then inserts nothing and still answers true.
    if (bytes.empty()) return true;
    try {
        // The buffer carries no version number, so the objects are read as the current file
        // version.
        LoadVersionScope version(kCurrentFileVersion);
        MemorySource source(bytes.data(), bytes.size());
        CArchive ar(source);
        const uint32_t n = ar.ReadDWord();
        for (uint32_t i = 0; i < n; ++i) {
            CObject* o = ar.ReadSharedObject(nullptr);
            auto* d = dynamic_cast<CDocOb*>(o);
            if (!d || !ar.Claim(o)) continue;
            // Owned by the list at once, so a later read error deletes it too.
            objects.emplace_back(d);
            // The scratch parent lets the object reach the document while it is not yet a child of
            // the target.
            d->SetParent(&scratch);
        }
    } catch (const CArchiveException&) {
        // All or nothing: the objects read before the error are deleted as well.
        objects.clear();
        return false;
    }
    return true;
}

// The mean top-left corner of the rectangles that are not all 0 (of the
// objects that have a box there, for the structure view).
KvPoint mean_corner(const std::vector<std::unique_ptr<CDocOb>>& objects, int32_t kind) {
    // Sums in 64 bits, so many large coordinates do not overflow. Corners (10, 20) and (30, 40)
    // give (20, 30).
    int64_t x = 0, y = 0, n = 0;
    for (const auto& o : objects) {
        if (kind == VIEW_STRUCTURE && !(o->GetTypeFlags() & 0x100)) continue;
        const KvRect r = o->GetRect(kind);
        if (r == KvRect{0, 0, 0, 0}) continue;
        x += r.left;
        y += r.top;
        ++n;
    }
    // Avoids a division by zero; with no rectangle counted, the mean is (0, 0).
    if (n == 0) n = 1;
    return {static_cast<int32_t>(x / n), static_cast<int32_t>(y / n)};
}

KvRect moved(const KvRect& r, KvPoint by) { return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

// Of the idle spare pins only the last stays.
void drop_extra_spares(CUG& module) {
    bool kept = false;
    // Works on a copy, since disconnecting a pin may change the module's own list. With idle
    // spares at 3, 5 and 6, going backwards keeps 6 and drops 5 and 3.
    const std::vector<CPlug2*> pins = module.pins();
    for (size_t i = pins.size(); i-- > 0;) {
        if (!pins[i]->IsUnusedSpare()) continue;
        if (kept) module.OnPlugDisconnected(pins[i]);
        kept = true;
    }
}

}  // namespace

bool CContainer::Paste(int32_t x, int32_t y, int32_t kind) {
    KvPoint s = NewObjectPosition(VIEW_STRUCTURE);
    KvPoint p = NewObjectPosition(VIEW_PANEL);
    // Clears the old selection first, so afterwards only the pasted objects are selected.
    SelectChildren(false, nullptr);
    // The given point replaces the position in its own view only; the other view still uses the
    // middle of its window. Only -1 for both coordinates means no point was given.
    if (x != -1 || y != -1) (kind == VIEW_STRUCTURE ? s : p) = {x, y};
    // Pasted containers find their skins in this patch's own set.
    SkinManagerScope skins(&SkinManager::For(GetSkin()));
    // A temporary parent, linked to this container but never in its child list. It is declared
    // before the objects, so they are destroyed first.
    CContainer scratch;
    scratch.SetParent(this);
    std::vector<std::unique_ptr<CDocOb>> objects;
    const bool read = read_clipboard(scratch, objects);
    if (!objects.empty()) {
        // Every object finishes loading before the corners are measured.
        for (const auto& o : objects) o->AfterLoad();
        const KvPoint ms = mean_corner(objects, VIEW_STRUCTURE), mp = mean_corner(objects, VIEW_PANEL);
        // Turns the target points into shifts, so the group keeps its layout. Target (250, 200)
        // with mean corner (100, 50) moves each object by (150, 150).
        s = {s.x - ms.x, s.y - ms.y};
        p = {p.x - mp.x, p.y - mp.y};
    }
    for (auto& o : objects) {
        CDocOb* object = o.release();
        object->SetRect(VIEW_STRUCTURE, moved(object->GetRect(VIEW_STRUCTURE), s));
        object->SetRect(VIEW_PANEL, moved(object->GetRect(VIEW_PANEL), p));
        // CanInsert refuses an object that has a parent, so the scratch parent must go first.
        object->SetParent(nullptr);
        if (!AddChild(object)) {
            // The unique_ptr has already released the object, so a refused one is deleted by hand.
            delete object;
            continue;
        }
        object->SetSelected(true, false);
        Notify(NC_BRING_TO_TOP, notify_arg(object));
        if (auto* module = dynamic_cast<CUG*>(object)) drop_extra_spares(*module);
    }
    // Cuts the link upwards before the scratch container is destroyed.
    scratch.SetParent(nullptr);
    return read;
}

void CContainer::InsertFromFile(int32_t kind, const std::string& file_name, int32_t x, int32_t y) {
    ApplicationLink* app = GetApplication();
    FileServices* files = app ? app->Files() : nullptr;
    // Without file services the name is used exactly as given.
    const std::string path = files ? files->ResolveFileName(file_name, "kv1") : file_name;
    FileSource source(path);
    // Thrown before anything is read or inserted, so the patch is unchanged.
    if (!source.is_open()) throw CFileException("Couldn't open file " + path);
    auto* doc = dynamic_cast<CKelvortanDocBase*>(GetDocument());
    if (!doc) return;
    std::unique_ptr<CContainer> read;
    {
        // The archive is gone before the objects it read are copied.
        CArchive ar(source);
        doc->ReadDocument(ar, read, 1);
    }
    if (!read) return;
    // Copy takes only selected children, so all are selected. A patch with an IO module at its top
    // level is therefore refused there, with the message, and nothing is inserted.
    read->SelectChildren(true, nullptr);
    if (!read->Copy()) return;
    // The objects travel through the shared clipboard, so its earlier content is replaced. Paste
    // builds new objects from those bytes, and the container that was read is deleted on return.
    Paste(x, y, kind);
    SetDocumentModified();
}
