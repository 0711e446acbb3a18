/*
 * Moves values from the engine object to the feature variables bound to the pins. A build refills
 * the text records, then gives the engine object this document; PostPinText stores a text in its
 * pin's record, and Refresh later passes it on along with the engine's averages. DescribeFeature
 * hands out the same variables by number, so a control bound there sees what Refresh sets.
 */
#include "document/control_plugs.h"

#include "document/feature.h"
#include "document/feature_info.h"
#include "document/feature_relay.h"
#include "document/pin_types.h"
#include "document/plug_controled.h"
#include "engine/ug_control_plugs.h"

KV_IMPLEMENT_SERIAL(CControlPlugs, CUG, 1, false)

namespace {
constexpr int32_t kIgnoredCommand = 34922;
}  // namespace

void CControlPlugs::OnCommand(int32_t command_id) {
    if (command_id == kIgnoredCommand) return;
    CUG::OnCommand(command_id);
}

ug_base* CControlPlugs::CreateEngineObject() {
    ug_base* u = CUG::CreateEngineObject();
    if (!u) return u;
    texts_.clear();
    int32_t n = 0;
    for (CPlug2* p : pins()) {
        // n counts every pin, not just text inputs, because Refresh looks the pin up with PlugAt:
        // a text input after one float input gets 1.
        if (p->GetDatatype() == DT_TEXT && p->GetDirection() == DR_IN)
            texts_.push_back(std::make_unique<ControlPlugText>(n, p->GetValueText()));
        ++n;
    }
    if (auto* plugs = dynamic_cast<ug_control_plugs*>(u)) plugs->set_document_texts(this);
    return u;
}

void CControlPlugs::PostPinText(int32_t pin_index, const std::string& text) {
    for (const auto& t : texts_)
        if (t->pin_index() == pin_index) t->Post(text);
}

void CControlPlugs::Refresh() {
    if (auto* unit = dynamic_cast<ug_control_plugs*>(engine_object())) {
        for (const auto& rec : unit->averaged_inputs()) {
            if (!rec->changed.exchange(0)) continue;
            CPlug2* pin = PlugAt(rec->pin_index);
            auto* v = pin ? dynamic_cast<variable<float>*>(pin->bound_feature()) : nullptr;
            const float a = rec->average.load();
            if (v && v->Get() != a) v->Set(a);
        }
    }
    for (const auto& t : texts_) {
        // The mark is cleared before the text is read, so a Post landing in between marks the
        // record again and the next Refresh picks it up.
        if (!t->TakeChange()) continue;
        const std::string text = t->Text();
        CPlug2* pin = PlugAt(t->pin_index());
        auto* v = pin ? dynamic_cast<variable<std::string>*>(pin->bound_feature()) : nullptr;
        if (v && v->Get() != text) v->Set(text);
    }
}

bool CControlPlugs::DescribeFeature(int number, feature_info& info) {
    int k = 0;
    for (CPlug2* p : pins()) {
        auto* controled = dynamic_cast<CPlugControled*>(p);
        if (!controled) continue;
        // Counts only CPlugControled pins: with one plain pin followed by two controled ones,
        // number 1 means the third pin.
        if (k++ != number) continue;
        generic_variable* holder = controled->bound_feature();
        info.feature = holder;
        info.control = nullptr;
        if (auto* f = dynamic_cast<control_relay<float>*>(holder))
            info.control = &f->link();
        else if (auto* s = dynamic_cast<control_relay<std::string>*>(holder))
            info.control = &s->link();
        info.name = controled->GetName();
        return true;
    }
    return false;
}
