/*
 * Binds a module in a patch to its registry entry and keeps its pins in step with that entry's
 * definitions. Reading stores the id and picks the entry in SetModuleId; the pins are matched
 * later, in AfterLoad, after the base class's own step. MatchPinsToType drops pins that no longer
 * agree, creates the missing ones, orders them and then removes wires whose ends no longer suit
 * each other. shape_ carries the definitions from one match to the next, and attached_ is the
 * entry this module is registered with.
 */
#include "hosting/cplugin.h"

#include "document/line.h"
#include "document/message_box.h"
#include "document/module_type_resolver.h"
#include "document/notifier.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/plug_controled.h"
#include "document/plug_io.h"
#include "hosting/module_info_plugin.h"

KV_IMPLEMENT_SERIAL(CPlugin, CUG, 1, false)

namespace {

constexpr const char* kPlaceholder = "Plugin";

// The pin class CUG::CreatePlug makes for the definition.
bool pin_class_matches(CPlug2& pin, const InterfaceObject& d) {
    const bool io = dynamic_cast<CPlugIO2*>(&pin) != nullptr;
    const bool controled = dynamic_cast<CPlugControled*>(&pin) != nullptr;
    const bool nameable = dynamic_cast<CPlugNameable*>(&pin) != nullptr;
    // An IO definition is settled by class alone; for the other directions the IO_RENAME flag
    // decides between a nameable pin and a plain one.
    if (d.get_direction() == DR_CONTAINER_IO) return io;
    if (io || controled) return false;
    return nameable == ((d.get_flags() & IO_RENAME) != 0);
}

// A wire goes from a pin that gives (an output or an IO pin) to one that
// takes, and, unless an end is an IO pin, joins pins of one datatype.
bool wire_fits(CPlug2& from, CPlug2& to) {
    const int32_t df = from.GetDirection(), dt = to.GetDirection();
    // This test comes before the IO exemption, so a wire from a DR_IN pin to an IO pin is still
    // refused, while one from an IO pin to a DR_IN pin passes whatever the datatypes.
    if (df == DR_IN || df == DR_PARAMETER || dt == DR_OUT) return false;
    if (df == DR_CONTAINER_IO || dt == DR_CONTAINER_IO) return true;
    return from.GetDatatype() == to.GetDatatype();
}

}  // namespace

CPlugin::CPlugin(Module_Info* type) : CUG(type), reload_event_(this, &CPlugin::OnReloadDll) {
    if (!type) return;
    id_ = type->GetName();
    for (const InterfaceObject& d : type->pin_definitions())
        shape_.push_back({d.get_direction(), d.get_datatype(), d.get_flags()});
    attach_to_type();
}

CPlugin::~CPlugin() {
    // The entry was given this pointer by attach(), so it must be told before the object goes.
    if (attached_) attached_->detach(this);
}

CDocOb* CPlugin::Create(Module_Info* type) { return new CPlugin(type); }

void CPlugin::attach_to_type() {
    auto* entry = dynamic_cast<Module_Info_Plugin*>(GetType());
    if (entry == attached_) return;
    // The old entry is left before the new one is joined, so the module is not registered with two
    // at once.
    if (attached_) attached_->detach(this);
    attached_ = entry;
    if (attached_) attached_->attach(this);
}

// ---- reading -----------------------------------------------------------------------------------

void CPlugin::Serialize(CArchive& ar) {
    CUG::Serialize(ar);
    SetModuleId(ar.ReadString());
}

void CPlugin::SetModuleId(const std::string& id) {
    id_ = id;
    Module_Info* entry = id.empty() ? nullptr : find_module_type(id);
    if (!entry) {
        entry = find_module_type(kPlaceholder);
        show_message_box("Can't load KV Plugin. >" + id);
    }
    SetType(entry);
    // With an empty shape_ there is no earlier definition to compare with, so the next match
    // judges the stored pins by index and pin class alone.
    shape_.clear();
    attach_to_type();
    // Without even the placeholder the module is kept inert.
    if (!entry) ValidateLoadedType();
}

void CPlugin::AfterLoad() {
    CUG::AfterLoad();
    MatchPinsToType();
}

// ---- pins ---------------------------------------------------------------------------------------

void CPlugin::MatchPinsToType() {
    if (!HasModuleDll()) return;
    const InterfaceObjectArray& defs = GetType()->pin_definitions();
    std::vector<pin_shape> now;
    now.reserve(defs.size());
    for (const InterfaceObject& d : defs) now.push_back({d.get_direction(), d.get_datatype(), d.get_flags()});

    std::vector<bool> have(defs.size(), false);
    // A copy, because RemovePlug changes the pin list during the walk.
    const std::vector<CPlug2*> list = pins();
    for (CPlug2* p : list) {
        if (!p->uses_definition()) continue;  // feature pins stay
        const int i = p->pin_index();
        const bool known = i >= 0 && static_cast<size_t>(i) < defs.size();
        // A pin stays when its index is in range, no earlier pin has claimed it, its class suits
        // the definition and the definition is unchanged since the last match. Of two pins at
        // index 3 the first is kept and the second removed; if definition 3 changed its datatype,
        // both go and a new pin is made below.
        const bool keep = known && !have[static_cast<size_t>(i)] && pin_class_matches(*p, defs[static_cast<size_t>(i)]) &&
                          (static_cast<size_t>(i) >= shape_.size() || shape_[static_cast<size_t>(i)] == now[static_cast<size_t>(i)]);
        if (keep)
            have[static_cast<size_t>(i)] = true;
        else
            RemovePlug(p);
    }
    for (size_t i = 0; i < defs.size(); ++i)
        if (!have[i]) CreatePlug(static_cast<int>(i), defs[i]);
    OrderPinsByIndex();
    shape_ = std::move(now);
    drop_wires_that_no_longer_fit();
}

void CPlugin::drop_wires_that_no_longer_fit() {
    const std::vector<CPlug2*> list = pins();
    for (CPlug2* p : list) {
        if (!p->uses_definition()) continue;
        const std::vector<CLine2*> wires = p->wires();
        for (CLine2* w : wires) {
            CPlug2* from = w->from();
            CPlug2* to = w->to();
            // Only wires with two live ends are judged; one with a missing or inert end is left as
            // it is.
            if (!from || !to || from->is_inert() || to->is_inert() || wire_fits(*from, *to)) continue;
            if (w->GetParent()) w->Delete();
        }
    }
}

// ---- module -------------------------------------------------------------------------------------

bool CPlugin::HasModuleDll() {
    Module_Info* type = GetType();
    return type && !IsInert() && type->GetName() != kPlaceholder;
}

bool CPlugin::IsDisabled() { return !HasModuleDll() || CUG::IsDisabled(); }

void CPlugin::ShowHelp() {
    if (auto* entry = dynamic_cast<Module_Info_Plugin*>(GetType())) {
        show_message_box(entry->description(), MessageIcon::information);
        return;
    }
    // The placeholder knows only the module id it stands in for.
    show_message_box("Can't load KV Plugin. >" + id_, MessageIcon::information);
}

bool CPlugin::DescribeFeature(int number, feature_info& info) {
    if (number != 0) return false;
    info.name = "Reload DLL";
    info.datatype = DT_BOOL;
    info.text.clear();
    info.feature = &reload_event_;
    info.control = nullptr;
    return true;
}

void CPlugin::OnReloadDll() {
    auto* entry = dynamic_cast<Module_Info_Plugin*>(GetType());
    if (!entry || !HasModuleDll()) return;
    ApplicationLink* app = GetApplication();
    // Remembered before the stop, so that a reload does not start an engine that was not running.
    const bool running = app && app->IsEngineRunning();
    if (running) app->StopSound();
    entry->Reload();
    if (running) app->RestartSound();
    if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(this));
}
