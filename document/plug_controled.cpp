#include "document/plug_controled.h"

#include "common/conversions.h"
#include "document/feature_relay.h"
#include "document/pin_types.h"

KV_IMPLEMENT_SERIAL(CPlugControled, CPlugNameable, 1, false)

CPlugControled::CPlugControled() : direction_(DR_IN), datatype_(DT_FSAMPLE) {}

void CPlugControled::Serialize(CArchive& ar) {
    CPlugNameable::Serialize(ar);
    direction_ = ar.ReadInt();
    datatype_ = ar.ReadInt();
    list_ = ar.ReadString();
    create_feature_variable();
}

void CPlugControled::create_feature_variable() {
    const bool input = direction_ == DR_IN;
    switch (datatype_) {
        case DT_TEXT:
            if (input)
                set_bound_feature(std::make_unique<control_relay<std::string>>());
            else
                set_bound_feature(std::make_unique<variable2>());
            break;
        case DT_FSAMPLE:
        case DT_FLOAT:
            if (input)
                set_bound_feature(std::make_unique<control_relay<float>>());
            else
                set_bound_feature(std::make_unique<variable_float_normalised_plug>(this));
            break;
        default: set_bound_feature(nullptr); break;
    }
}

void CPlugControled::AfterLoad() { push_to_bound_feature(); }

uint32_t CPlugControled::GetFlags() {
    const InterfaceObject* d = definition();
    if (!d) return CPlugNameable::GetFlags();
    uint32_t f = d->get_flags() & ~static_cast<uint32_t>(IO_HIDDEN);
    if (datatype_ == DT_TEXT && !list_.empty()) f |= IO_FILENAME;
    if (direction_ == DR_OUT) f |= IO_DOC_VALUED;
    return f;
}

void CPlugControled::set_normalised(float x) {
    if (datatype_ != DT_FSAMPLE) {
        CPlugNameable::set_normalised(x);
        return;
    }
    SetValueText(double_to_text(10.0 * static_cast<double>(x)));
}

void variable_float_normalised_plug::notify_controls() {
    variable<float>::notify_controls();
    pin_->set_normalised(Get() * 0.1f);
}
