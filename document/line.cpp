#include "document/line.h"

#include <algorithm>

#include "document/cug.h"
#include "document/load_version.h"
#include "document/module_info.h"
#include "document/module_type_resolver.h"
#include "document/panel_services.h"
#include "document/pin_types.h"
#include "document/plug.h"

KV_IMPLEMENT_SERIAL(CLine2, CDocOb, 1, false)

namespace {
constexpr const char* kLineType = "Line";

void erase_one(std::vector<CLine2*>& list, const CLine2* wire) {
    const auto it = std::find(list.begin(), list.end(), wire);
    if (it != list.end()) list.erase(it);
}
}  // namespace

std::vector<CLine2*>& CLine2::OldFileWires() {
    // Per thread, as the read that fills it.
    thread_local std::vector<CLine2*> wires;
    return wires;
}

CLine2::CLine2() : CDocOb(find_module_type(kLineType)) {}

CLine2::CLine2(CPlug2* a, CPlug2* b) : CLine2() {
    if (a->GetDirection() != DR_IN && b->GetDirection() != DR_OUT) {
        set_from(a);
        set_to(b);
    } else {
        set_from(b);
        set_to(a);
    }
    CPlug2* f = from_;
    CPlug2* t = to_;
    f->AddWire(this);
    t->AddWire(this);
}

CLine2* CLine2::FromOldWire(CPlug2* from, CPlug2* to) {
    auto* w = new CLine2();
    w->set_from(from);
    w->set_to(to);
    return w;
}

CLine2* CLine2::FromLegacyLine(CPlug2* from, CPlug2* to) {
    CLine2* w = FromOldWire(from, to);
    if (from) from->link_wire(w);
    if (to && to != from) to->link_wire(w);
    return w;
}

CLine2::~CLine2() {
    if (CDocOb* container = GetParent()) container->RemoveChild(this);
    release_pins();
    erase_one(OldFileWires(), this);
}

void CLine2::release_pins() {
    set_from(nullptr);
    set_to(nullptr);
    while (!listers_.empty()) {
        CPlug2* p = listers_.front();
        const size_t before = listers_.size();
        p->RemoveWire(this);  // may remove an idle spare: p is not touched again
        if (listers_.size() == before && !listers_.empty() && listers_.front() == p) p->unlink_wire(this);
    }
}

void CLine2::set_from(CPlug2* pin) {
    if (from_) erase_one(from_->end_of_, this);
    from_ = pin;
    if (from_) from_->end_of_.push_back(this);
}

void CLine2::set_to(CPlug2* pin) {
    if (to_) erase_one(to_->end_of_, this);
    to_ = pin;
    if (to_) to_->end_of_.push_back(this);
}

void CLine2::ForgetEnd(CPlug2* pin) {
    if (pin == from_) set_from(nullptr);
    if (pin == to_) set_to(nullptr);
}

CPlug2* CLine2::FarEnd(const CPlug2* pin) const {
    if (pin == from_) return to_;
    if (pin == to_) return from_;
    return nullptr;
}

void CLine2::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    const int32_t v = get_load_version();
    if (v > 36) {
        CDocOb::Serialize(ar);
        if (v < 94811 && (!GetType() || GetType()->GetName().empty())) SetType(find_module_type(kLineType));
    }
    set_from(ar.ReadSharedObjectOf<CPlug2>());
    set_to(ar.ReadSharedObjectOf<CPlug2>());
    if (v <= 36) OldFileWires().push_back(this);
}

bool CLine2::IsConsistent() const {
    if (!from_ || !to_ || from_ == to_) return false;
    if (!from_->owner() || !to_->owner()) return false;
    if (listers_.size() != 2) return false;
    return (listers_[0] == from_ && listers_[1] == to_) || (listers_[0] == to_ && listers_[1] == from_);
}

void CLine2::AfterLoad() {
    if (IsConsistent()) return;
    if (GetParent())
        Delete();
    else
        release_pins();
}

CVisualOb* CLine2::CreateView(int32_t view_kind) {
    if (view_kind != VIEW_STRUCTURE) return nullptr;
    PanelServices* panel = panel_services();
    return panel ? panel->CreateWireLine(*this) : nullptr;
}

KvRect CLine2::GetRect(int32_t view_kind) { return view_kind == VIEW_STRUCTURE ? rect_ : KvRect{}; }

void CLine2::SetRect(int32_t, const KvRect& rect) {
    if (!(rect == rect_)) rect_ = rect;
}

bool CLine2::IsInSelection() {
    if (GetParent() && GetParent()->IsInSelection()) return true;
    if (!from_ || !to_ || !from_->owner() || !to_->owner()) return false;
    return from_->owner()->IsInSelection() && to_->owner()->IsInSelection();
}

void CLine2::MarkAsFeedback() {
    highlighted_ = 1;
    Notify(NC_RECT, 0);
    Notify(NC_WIRE_HIGHLIGHT, 0);
}
