#include "document/plug_feature.h"

#include "common/conversions.h"
#include "document/cug.h"
#include "document/feature.h"
#include "document/feature_info.h"
#include "document/feature_relay.h"
#include "document/pin_types.h"

KV_IMPLEMENT_SERIAL(CPlugFeature, CPlug2, 1, false)
KV_IMPLEMENT_SERIAL(CPlugFeature2, CPlugFeature, 1, false)
KV_IMPLEMENT_SERIAL(CPlugFeature3, CPlugFeature2, 1, false)

CPlugFeature::CPlugFeature() : direction_(DR_IN), datatype_(DT_FLOAT) {}

CPlugFeature::CPlugFeature(CUG* owner, int32_t feature_number, const std::string& value_text,
                           const std::string& name, int32_t direction, int32_t datatype, const std::string& list_text)
    : CPlug2(owner, -1, value_text),
      feature_number_(feature_number),
      name_(name),
      direction_(direction),
      datatype_(datatype),
      list_(list_text) {}

void CPlugFeature::Serialize(CArchive& ar) {
    CPlug2::Serialize(ar);
    direction_ = ar.ReadInt();
    datatype_ = ar.ReadInt();
    feature_number_ = ar.ReadInt();
    name_ = ar.ReadString();
    list_ = ar.ReadString();
}

void CPlugFeature::SetListText(const std::string& list) {
    if (list == list_) return;
    list_ = list;
    Notify(NC_CHOICES, 0);
}

void CPlugFeature::AfterLoad() { push_to_feature(); }

uint32_t CPlugFeature::GetFlags() {
    uint32_t f = IO_DOC_ONLY;
    if (datatype_ == DT_TEXT && !list_.empty()) f |= IO_FILENAME;
    return f;
}

void CPlugFeature::SetValueText(const std::string& text) {
    CPlug2::SetValueText(text);
    push_to_feature();
}

generic_feature* CPlugFeature::LookUpFeature() {
    if (feature_number_ < 0 || !owner()) return nullptr;
    feature_info info;
    if (!owner()->DescribeFeature(feature_number_, info)) return nullptr;
    return info.feature;
}

void CPlugFeature::push_to_feature() {
    generic_feature* f = LookUpFeature();
    if (!f) return;
    const std::string& text = stored_value_text();
    if (auto* v = dynamic_cast<variable<float>*>(f))
        v->Set(static_cast<float>(text_to_double(text)));
    else if (auto* v = dynamic_cast<variable<std::string>*>(f))
        v->Set(text);
    else if (auto* v = dynamic_cast<variable<int16_t>*>(f))
        v->Set(static_cast<int16_t>(text_to_int(text, 10)));
}

// ---- the second kind --------------------------------------------------------

CPlugFeature2::CPlugFeature2(CUG* owner, int32_t feature_number, const std::string& value_text,
                             const std::string& name, int32_t direction, int32_t datatype,
                             const std::string& list_text)
    : CPlugFeature(owner, feature_number, value_text, name, direction, datatype, list_text) {}

void CPlugFeature2::AfterLoad() {
    CPlugFeature::AfterLoad();
    bind();
}

void CPlugFeature2::AddWire(CLine2* wire) {
    CPlugFeature::AddWire(wire);
    bind();
}

void CPlugFeature2::RemoveWire(CLine2* wire) {
    unbind();
    CPlugFeature::RemoveWire(wire);
}

void CPlugFeature2::bind() {
    if (GetDirection() != DR_OUT || feature_number() < 0 || !owner()) return;
    auto* far = dynamic_cast<CPlugFeature*>(GetConnectedPlug());
    if (!far) return;
    generic_feature* target = far->LookUpFeature();
    feature_info info;
    if (!owner()->DescribeFeature(feature_number(), info)) return;
    if (info.control && target) bind_control(*info.control, *target);
}

void CPlugFeature2::unbind() {
    if (GetDirection() != DR_OUT || feature_number() < 0 || !owner()) return;
    feature_info info;
    if (!owner()->DescribeFeature(feature_number(), info) || !info.control) return;
    if (generic_feature* f = info.control->feature()) {
        f->Detach(info.control);
        info.control->FeatureGone();
    }
}

// ---- the third kind ---------------------------------------------------------

CPlugFeature3::CPlugFeature3(CUG* owner, int32_t feature_number, const std::string& value_text,
                             const std::string& name, int32_t direction, int32_t datatype, bool relay,
                             const std::string& list_text)
    : CPlugFeature2(owner, feature_number, value_text, name, direction, datatype, list_text),
      relay_(relay ? 1 : 0) {}

void CPlugFeature3::Serialize(CArchive& ar) {
    CPlugFeature2::Serialize(ar);
    relay_ = ar.ReadByte();
    CreateFeatureVariable();
}

void CPlugFeature3::CreateFeatureVariable() {
    const int32_t type = GetDatatype();
    if (relay_) {
        own_.reset(type == DT_FLOAT ? new control_relay<float>() : nullptr);
    } else if (type == DT_FLOAT) {
        own_ = std::make_unique<variable<float>>();
    } else if (type == DT_TEXT) {
        own_ = std::make_unique<variable2>();
    } else {
        own_.reset();
    }
}
