#include "document/gene_array.h"

#include "document/generic_parameter.h"
#include "document/pin_types.h"

gp_array::gp_array(generic_parameter* parameter, int32_t kind, int count)
    : parameter_(parameter), kind_(kind), count_(count < 0 ? 0 : count) {
    const size_t n = static_cast<size_t>(count_);
    switch (kind_) {
        case DT_ENUM: enums_.assign(n, 0); break;
        case DT_TEXT: texts_.assign(n, std::string()); break;
        case DT_DOUBLE: doubles_.assign(n, 0.0); break;
        case DT_BOOL: bools_.assign(n, 0); break;
        case DT_FSAMPLE: words_.assign(n, 0); break;
        default: break;
    }
}

void gp_array::set_double(int i, double v) {
    if (i >= 0 && static_cast<size_t>(i) < doubles_.size()) doubles_[static_cast<size_t>(i)] = v;
}

void gp_array::set_short(int i, int16_t v) {
    if (i >= 0 && static_cast<size_t>(i) < enums_.size()) enums_[static_cast<size_t>(i)] = v;
}

double gp_array::get_double(int i) const {
    return i >= 0 && static_cast<size_t>(i) < doubles_.size() ? doubles_[static_cast<size_t>(i)] : 0.0;
}

int16_t gp_array::get_short(int i) const {
    return i >= 0 && static_cast<size_t>(i) < enums_.size() ? enums_[static_cast<size_t>(i)] : 0;
}

void gp_array::randomise() {
    if (parameter_) parameter_->RandomiseGenes(*this);
}
