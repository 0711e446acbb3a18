#include "document/generic_parameter.h"

#include <cmath>

#include "common/conversions.h"
#include "common/enum_list.h"
#include "common/shared_random.h"
#include "document/gene_array.h"
#include "document/panel_services.h"
#include "document/pin_types.h"

generic_parameter::~generic_parameter() {
    Notify(NC_GOING_AWAY, 0);
    DropListeners();
}

CVisualOb* generic_parameter::create_default_control() {
    PanelServices* panel = panel_services();
    return panel ? panel->CreateDefaultControl(*this) : nullptr;
}

int32_t generic_parameter::get_minimum() { return enum_list_range(GetListText()).min; }

int32_t generic_parameter::get_maximum() { return enum_list_range(GetListText()).max; }

float generic_parameter::get_normalised() {
    switch (GetDatatype()) {
        case DT_ENUM: {
            const double lo = get_minimum(), hi = get_maximum();
            if (hi == lo) return 0.0f;
            return static_cast<float>((text_to_double(GetValueText()) - lo) / (hi - lo));
        }
        case DT_DOUBLE: return static_cast<float>(text_to_double(GetValueText()) * 0.1);
        case DT_BOOL: return GetValueText() == "1" ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

int32_t generic_parameter::enum_value_for(float x) {
    const float lo = static_cast<float>(get_minimum());
    const float hi = static_cast<float>(get_maximum());
    const float v = std::floor((hi - lo) * x + lo + 0.5f);
    // Keep the conversion defined for any x the host sends.
    if (!(v >= -2147483648.0f)) return INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

void generic_parameter::set_normalised(float x) {
    switch (GetDatatype()) {
        case DT_BOOL: SetValueText(x > 0.5f ? "1" : "0"); break;
        case DT_ENUM: SetValueText(int_to_text(enum_value_for(x))); break;
        default: break;
    }
}

std::string generic_parameter::text_for_normalised(float x) {
    switch (GetDatatype()) {
        case DT_BOOL: return x > 0.5f ? "true" : "false";
        case DT_ENUM: return enum_list_item_text(GetListText(), enum_value_for(x));
        default: return GetValueText();
    }
}

std::string generic_parameter::GetDisplayText() {
    switch (GetDatatype()) {
        case DT_BOOL: return GetValueText() == "1" ? "true" : "false";
        case DT_ENUM: return enum_list_item_text(GetListText(), text_to_int(GetValueText(), 10));
        default: return GetValueText();
    }
}

void generic_parameter::RandomiseGenes(gp_array& genes) {
    const int32_t kind = GetDatatype();
    if (kind == DT_ENUM) {
        const int32_t lo = get_minimum(), hi = get_maximum();
        for (int i = 0; i < genes.count(); ++i) {
            if (hi == lo) {
                genes.set_short(i, static_cast<int16_t>(lo));
                continue;
            }
            const double r = shared_random_next() / 32767.0;
            const double v = lo + (static_cast<double>(hi) - lo) * r + 0.5;
            genes.set_short(i, static_cast<int16_t>(static_cast<int32_t>(std::trunc(v))));
        }
    } else if (kind == DT_DOUBLE) {
        for (int i = 0; i < genes.count(); ++i) genes.set_double(i, 10.0 * (shared_random_next() / 32767.0));
    }
}

gp_array* generic_parameter::NewGeneArray(int member_count) {
    return new gp_array(this, GetDatatype(), member_count);
}
