#include "document/plug_io.h"

#include <algorithm>

#include "document/cug.h"
#include "document/line.h"
#include "document/load_version.h"
#include "document/module_container.h"
#include "document/module_info.h"
#include "document/pin_types.h"

KV_IMPLEMENT_SERIAL(CPlugIO2, CPlugNameable, 1, false)

namespace {

constexpr uint32_t kIOFlags = IO_RENAME | IO_AUTODUPLICATE | IO_DYNAMIC;

// Requests that go round between partners of a damaged patch stop here.
constexpr int kMaxCrossings = 64;
thread_local int t_crossings = 0;

bool is_io_pin(CPlug2* pin) { return dynamic_cast<CPlugIO2*>(pin) != nullptr; }

// One walk of the chain: across the boundary (to the partner) when `cross`
// says so for the pin, else along its first wire. Stops before a missing
// pin, a fresh IO pin or a pin already met, and gives the last pin reached.
template <class Cross>
CPlug2* walk_chain(CPlug2* start, Cross cross) {
    std::vector<CPlug2*> met{start};
    CPlug2* at = start;
    for (;;) {
        CPlug2* next = cross(at) ? static_cast<CPlug2*>(at->GetPartner()) : at->GetConnectedPlug();
        if (!next || next->GetDirection() == DR_CONTAINER_IO) return at;
        if (std::find(met.begin(), met.end(), next) != met.end()) return at;
        met.push_back(next);
        at = next;
    }
}

}  // namespace

CPlugIO2::CPlugIO2() : direction_(DR_IN), datatype_(-1) {}

CPlugIO2::CPlugIO2(CUG* owner, int16_t pin_index, const std::string& value_text, const std::string& name)
    : CPlugNameable(owner, pin_index, value_text, name), direction_(DR_CONTAINER_IO), datatype_(DT_FSAMPLE) {}

CPlugIO2::~CPlugIO2() {
    while (!named_by_.empty()) named_by_.front()->SetPartner(nullptr);
    SetPartner(nullptr);
}

void CPlugIO2::Serialize(CArchive& ar) {
    CPlugNameable::Serialize(ar);
    direction_ = ar.ReadShort();
    SetPartner(ar.ReadSharedObjectOf<CPlugIO2>());
    if (get_load_version() >= 94962) datatype_ = ar.ReadShort();
}

void CPlugIO2::AfterLoad() {
    if (partner_ && (partner_ == this || partner_->partner_ != this)) SetPartner(nullptr);
    if (datatype_ < 0) {
        datatype_ = InsideDatatype(0);
        if (partner_ && partner_->datatype_ < 0) partner_->datatype_ = datatype_;
    }
    CPlugNameable::AfterLoad();
}

int32_t CPlugIO2::InsideDatatype(int depth) {
    // The side of the pair that lies inside the container: the IO module's pin.
    CPlugIO2* inside = owner() && (owner()->GetTypeFlags() & MF_IO_MODULE) ? this : partner_;
    CPlug2* far = inside ? inside->GetConnectedPlug() : nullptr;
    if (!far) return -1;
    auto* io = dynamic_cast<CPlugIO2*>(far);
    if (!io) return far->GetDatatype();
    if (io->datatype_ >= 0) return io->datatype_;
    return depth < kMaxCrossings ? io->InsideDatatype(depth + 1) : -1;
}

void CPlugIO2::SetPartner(CPlugIO2* partner) {
    if (partner_ == partner) return;
    if (partner_) {
        auto& list = partner_->named_by_;
        const auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end()) list.erase(it);
    }
    partner_ = partner;
    if (partner_) partner_->named_by_.push_back(this);
}

void CPlugIO2::RequestUpstream(CPlug2* requesting, int32_t code) {
    if (direction_ != DR_IN && partner_) {
        if (t_crossings >= kMaxCrossings) return;
        ++t_crossings;
        partner_->RequestUpstream(requesting, code);
        --t_crossings;
        return;
    }
    CPlugNameable::RequestUpstream(requesting, code);
}

CPlug2* CPlugIO2::Resolve() {
    CPlug2* a = walk_chain(this, [](CPlug2* p) { return p->GetDirection() == DR_IN; });
    if (!is_io_pin(a)) return a;
    CPlug2* b = walk_chain(this, [](CPlug2* p) { return p->GetDirection() == DR_OUT; });
    if (!is_io_pin(b)) return b;
    return this;
}

uint32_t CPlugIO2::GetFlags() {
    CPlug2* r = Resolve();
    return is_io_pin(r) ? kIOFlags : (r->GetFlags() | kIOFlags);
}

void CPlugIO2::SetValueText(const std::string& text) {
    CPlugNameable::SetValueText(text);
    if (GetFlags() & IO_DOC_ONLY) {
        CPlug2* r = Resolve();
        if (!is_io_pin(r)) r->SetValueText(text);
    }
}

std::string CPlugIO2::GetListText() {
    CPlug2* r = Resolve();
    if (is_io_pin(r) || r->GetDirection() != DR_IN) return {};
    return r->GetListText();
}

std::string CPlugIO2::GetFileExtension() {
    CPlug2* r = Resolve();
    return is_io_pin(r) ? std::string() : r->GetFileExtension();
}

void CPlugIO2::AddWire(CLine2* wire) {
    bool paired = false;
    CPlug2* far = wire->FarEnd(this);
    if (!partner_ && far && owner()) {
        // The module on the other side of the boundary: the container of an
        // IO module, or the IO module inside a container.
        CUG* other = nullptr;
        if (owner()->GetTypeFlags() & MF_IO_MODULE)
            other = dynamic_cast<CUG*>(owner()->GetParent());
        else if (ModuleContainer* box = dynamic_cast<ModuleContainer*>(owner()))
            other = box->GetIOModule();
        CPlugIO2* spare = other ? other->SpareIOPin() : nullptr;
        if (spare && spare != this) {
            SetPartner(spare);
            spare->SetPartner(this);
            datatype_ = spare->datatype_ = far->GetDatatype();
            if (far->GetDirection() != DR_IN) {
                direction_ = DR_IN;
                spare->direction_ = DR_OUT;
            } else {
                direction_ = DR_OUT;
                spare->direction_ = DR_IN;
                spare->SetValueText(far->GetValueText());
            }
            SetName(far->GetName());
            paired = true;
        }
    }
    CPlugNameable::AddWire(wire);
    if (paired && partner_) partner_->SetName(GetName());
}
