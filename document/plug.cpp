#include "document/plug.h"

#include <algorithm>

#include "common/conversions.h"
#include "common/enum_list.h"
#include "document/cug.h"
#include "document/feature.h"
#include "document/line.h"
#include "document/load_version.h"
#include "document/module_container.h"
#include "document/module_info.h"
#include "document/panel_services.h"
#include "document/pin_types.h"
#include "document/plug_io.h"

KV_IMPLEMENT_SERIAL(CPlug2, CObject, 2, true)
KV_IMPLEMENT_SERIAL(CPlugNameable, CPlug2, 1, false)

namespace {

// What a pin without a definition answers.
constexpr int32_t kInertDirection = DR_PARAMETER;
constexpr int32_t kInertDatatype = DT_TEXT;
constexpr uint32_t kInertFlags = IO_DOC_ONLY | IO_HIDDEN;

// Requests that go round in a damaged patch stop here.
constexpr int kMaxUpstreamDepth = 64;
thread_local int t_upstream_depth = 0;

template <class T>
bool erase_one(std::vector<T*>& list, const T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

CPlug2::CPlug2() = default;

CPlug2::CPlug2(CUG* owner, int16_t pin_index, const std::string& value_text)
    : index_(pin_index), owner_(owner), value_(value_text) {}

CPlug2::~CPlug2() {
    DeleteAllWires();
    // Wires of a damaged file that name this pin without being listed.
    while (!end_of_.empty()) end_of_.front()->ForgetEnd(this);
    Notify(NC_GOING_AWAY, 0);
    DropListeners();
    if (owner_) owner_->Notify(NC_CHILD_GONE, notify_arg(this));
    feature_.reset();
}

void CPlug2::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    index_ = ar.ReadShort();
    value_ = ar.ReadString();
    if (get_load_version() > 35) {
        const uint32_t n = ar.ReadCount();
        for (uint32_t i = 0; i < n; ++i)
            if (CLine2* w = ar.ReadSharedObjectOf<CLine2>()) link_wire(w);
    }
}

// ---- definition ------------------------------------------------------------

const InterfaceObject* CPlug2::definition() {
    if (!owner_ || !uses_definition()) return nullptr;
    Module_Info* type = owner_->GetType();
    if (!type || index_ < 0) return nullptr;
    const InterfaceObjectArray& defs = type->pin_definitions();
    if (static_cast<size_t>(index_) >= defs.size()) return nullptr;
    return &defs[static_cast<size_t>(index_)];
}

int32_t CPlug2::GetDirection() {
    const InterfaceObject* d = definition();
    return d ? d->get_direction() : kInertDirection;
}

int32_t CPlug2::GetDatatype() {
    const InterfaceObject* d = definition();
    return d ? d->get_datatype() : kInertDatatype;
}

uint32_t CPlug2::GetFlags() {
    const InterfaceObject* d = definition();
    return d ? d->get_flags() : kInertFlags;
}

std::string CPlug2::GetName() {
    const InterfaceObject* d = definition();
    return d ? d->get_name() : std::string();
}

bool CPlug2::HasName(const std::string& name) {
    const InterfaceObject* d = definition();
    return d ? d->get_name() == name : name.empty();
}

std::string CPlug2::GetHelpText() {
    const InterfaceObject* d = definition();
    return d ? d->get_help() : std::string();
}

pin_range CPlug2::GetRange() {
    const InterfaceObject* d = definition();
    return parse_pin_range(d ? d->get_list() : std::string());
}

int32_t CPlug2::GetListMaximum() { return enum_list_range(Resolve()->GetListText()).max; }

// ---- parameter part ---------------------------------------------------------

std::string CPlug2::GetUnitText() { return GetDatatype() == DT_FSAMPLE ? "Volts" : std::string(); }

bool CPlug2::IsNameEditable() {
    if (!(GetFlags() & IO_RENAME)) return false;
    return !IsUnusedSpare();
}

bool CPlug2::IsValueEditable() {
    if (hidden_ || is_inert()) return false;
    if (GetDirection() == DR_OUT && !(GetFlags() & IO_DOC_VALUED)) return false;
    return !IsUnusedSpare();
}

std::string CPlug2::GetValueText() {
    if (!feature_) return value_;
    switch (GetDatatype()) {
        case DT_TEXT:
            if (auto* v = dynamic_cast<variable<std::string>*>(feature_.get())) return v->Get();
            return {};
        case DT_FSAMPLE:
        case DT_FLOAT:
            if (auto* v = dynamic_cast<variable<float>*>(feature_.get()))
                return double_to_fixed_text(static_cast<double>(v->Get()), 3);
            return {};
        default: return {};
    }
}

void CPlug2::SetValueText(const std::string& text) {
    if (text == value_) return;
    value_ = text;
    push_to_bound_feature();
    if (owner_) {
        owner_->OnPlugValueChanged(this);
        owner_->SetDocumentModified();
    }
    Notify(NC_VALUE, 0);
}

std::string CPlug2::GetListText() {
    if (GetDirection() != DR_OUT) {
        const InterfaceObject* d = definition();
        const std::string list = d ? d->get_list() : std::string();
        return owner_ ? owner_->ExpandPlugList(this, list) : list;
    }
    // A list output offers what the input it feeds accepts.
    CPlug2* far = GetConnectedPlug();
    if (!far || far->GetDirection() == DR_OUT) return {};
    return far->GetListText();
}

std::string CPlug2::GetFileExtension() {
    if (!(GetFlags() & IO_FILENAME)) return {};
    const InterfaceObject* d = definition();
    return d ? d->get_list() : std::string();
}

bool CPlug2::IsFileName() { return (GetFlags() & IO_FILENAME) != 0; }

void CPlug2::set_bound_feature(std::unique_ptr<generic_variable> feature) { feature_ = std::move(feature); }

void CPlug2::push_to_bound_feature() {
    if (!feature_) return;
    switch (GetDatatype()) {
        case DT_TEXT:
            if (auto* v = dynamic_cast<variable<std::string>*>(feature_.get())) v->Set(value_);
            break;
        case DT_FSAMPLE:
        case DT_FLOAT:
            if (auto* v = dynamic_cast<variable<float>*>(feature_.get()))
                v->Set(static_cast<float>(text_to_double(value_)));
            break;
        default: break;
    }
}

void CPlug2::rename(std::string& field, const std::string& text) {
    if (text == field) return;
    field = text;
    Notify(NC_NAME, notify_arg(&field));
    if (owner_) {
        owner_->OnPlugsChanged(this);
        owner_->SetDocumentModified();
    }
    if (CPlugIO2* p = GetPartner()) p->SetName(text);
}

// ---- wires ------------------------------------------------------------------

void CPlug2::link_wire(CLine2* wire) {
    wires_.push_back(wire);
    wire->listers_.push_back(this);
}

bool CPlug2::unlink_wire(CLine2* wire) {
    if (!erase_one(wires_, wire)) return false;
    erase_one(wire->listers_, this);
    return true;
}

void CPlug2::AddWire(CLine2* wire) {
    link_wire(wire);
    if (owner_) owner_->OnWireAdded(wire);
    const bool first = wires_.size() == 1;
    const uint32_t flags = GetFlags();
    if ((flags & IO_DOC_VALUED) && first)
        if (CPlug2* in = wire->to()) SetValueText(in->GetValueText());
    if ((flags & IO_AUTODUPLICATE) && first) {
        bool partner_wired = false;
        if (CPlugIO2* p = GetPartner()) {
            if (!p->wires().empty())
                partner_wired = true;
            else if (p->owner() && p->definition())
                p->owner()->CreatePlug(p->pin_index(), *p->definition());
        }
        if (!partner_wired) {
            if (flags & IO_RENAME)
                if (CPlug2* far = wire->FarEnd(this)) SetName(far->GetName());
            if (owner_ && definition()) owner_->CreatePlug(index_, *definition());
        }
    }
    if (GetDatatype() == DT_ENUM) RequestUpstream(this, UC_CHOICES_MAY_HAVE_CHANGED);
}

void CPlug2::RemoveWire(CLine2* wire) {
    if (!unlink_wire(wire)) return;
    if (owner_) owner_->OnPlugDisconnected(this);
}

void CPlug2::DeleteAllWires() {
    while (!wires_.empty()) {
        CLine2* w = wires_.front();
        w->ForgetEnd(this);
        unlink_wire(w);
        // A wire without a container is still being read (its reader or
        // the archive holds it) and is not deleted here.
        if (w->GetParent()) w->Delete();
    }
}

void CPlug2::RequestUpstream(CPlug2* requesting, int32_t code) {
    if (t_upstream_depth >= kMaxUpstreamDepth) return;
    ++t_upstream_depth;
    if (GetDirection() != DR_IN) {
        if (owner_) owner_->OnUpstreamRequest(this, requesting, code);
    } else {
        const std::vector<CLine2*> list = wires_;
        for (CLine2* w : list)
            if (w->to() == this && w->from()) w->from()->RequestUpstream(requesting, code);
    }
    --t_upstream_depth;
}

CPlug2* CPlug2::GetConnectedPlug() { return wires_.empty() ? nullptr : wires_.front()->FarEnd(this); }

int CPlug2::CountEngineConnections() {
    int n = 0;
    for (CLine2* w : wires_) {
        CPlug2* far = w->FarEnd(this);
        if (far && far->owner() && !far->owner()->IsDisabled()) ++n;
    }
    return n;
}

bool CPlug2::NeedsDocumentValue() {
    const int32_t dir = GetDirection();
    if (dir == DR_IN || dir == DR_PARAMETER) return CountEngineConnections() == 0;
    return dir == DR_OUT && (GetFlags() & IO_DOC_VALUED);
}

bool CPlug2::IsUnusedSpare() {
    if (!(GetFlags() & IO_AUTODUPLICATE) || !wires_.empty()) return false;
    CPlugIO2* p = GetPartner();
    return !p || p->wires().empty();
}

void CPlug2::NotifyWires(int32_t code, intptr_t arg) {
    const std::vector<CLine2*> list = wires_;
    for (CLine2* w : list) w->Notify(code, arg);
}

bool CPlug2::IsConnectedTo(CPlug2* other) {
    for (CLine2* w : wires_)
        if (w->from() == other || w->to() == other) return true;
    return false;
}

void CPlug2::CopyWiresFrom(CPlug2* other) {
    ModuleContainer* box = owner_ ? owner_->container() : nullptr;
    if (!box || !other) return;
    const std::vector<CLine2*> list = other->wires();
    for (CLine2* w : list)
        if (CPlug2* far = w->FarEnd(other)) box->CreateWire(this, far);
}

bool CPlug2::IsAutoList() {
    if (GetDatatype() != DT_ENUM) return false;
    const InterfaceObject* d = definition();
    return d && d->get_list() == "{AUTO}";
}

// ---- structure view -----------------------------------------------------------

void CPlug2::SetPosition(int32_t x, int32_t y) {
    position_ = {x, y};
    NotifyWires(NC_RECT, 0);
}

uint32_t CPlug2::GetTypeColour(int32_t datatype, bool highlighted) {
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); };
    switch (datatype) {
        case DT_ENUM: return highlighted ? rgb(0, 200, 0) : rgb(0, 100, 0);
        case DT_TEXT: return highlighted ? rgb(200, 0, 0) : rgb(100, 0, 0);
        case DT_MIDI: return highlighted ? rgb(200, 200, 0) : rgb(100, 100, 0);
        case DT_DOUBLE: return highlighted ? rgb(0, 200, 200) : rgb(0, 100, 100);
        case DT_FSAMPLE: return highlighted ? rgb(0, 50, 255) : rgb(0, 0, 150);
        default: return 0;
    }
}

bool CPlug2::IsShown() {
    if (GetDirection() == DR_PARAMETER || hidden_) return false;
    return !((GetFlags() & IO_HIDDEN) && wires_.empty());
}

CVisualOb* CPlug2::CreateView(int32_t view_kind) {
    if (view_kind != VIEW_STRUCTURE) return nullptr;
    PanelServices* panel = panel_services();
    return panel ? panel->CreatePinLabel(*this) : nullptr;
}

// ---- nameable pins ------------------------------------------------------------

CPlugNameable::CPlugNameable(CUG* owner, int16_t pin_index, const std::string& value_text, const std::string& name)
    : CPlug2(owner, pin_index, value_text), name_(name) {}

void CPlugNameable::Serialize(CArchive& ar) {
    CPlug2::Serialize(ar);
    name_ = ar.ReadString();
}

CArchive& operator>>(CArchive& ar, CPlug2*& pin) {
    pin = ar.ReadSharedObjectOf<CPlug2>();
    return ar;
}
