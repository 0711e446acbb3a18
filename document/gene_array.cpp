#include "document/gene_array.h"

#include <cmath>

#include "common/conversions.h"
#include "common/shared_random.h"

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

void gp_array::breed(int child, int parent_a, int parent_b) {
    const double r = shared_random_next() / 32767.0;
    const int from = r > 0.5 ? parent_a : parent_b;
    if (kind_ == DT_ENUM) {
        if ((shared_random_next() & 0xFFF) != 0) {
            set_short(child, get_short(from));
            return;
        }
        const int32_t lo = parameter_ ? parameter_->get_minimum() : 0;
        const int32_t hi = parameter_ ? parameter_->get_maximum() : 0;
        if (lo == hi) {
            set_short(child, static_cast<int16_t>(lo));
            return;
        }
        const double v = lo + shared_random_next() / 32767.0 * (static_cast<double>(hi) - lo) + 0.5;
        set_short(child, static_cast<int16_t>(static_cast<int32_t>(std::trunc(v))));
    } else if (kind_ == DT_DOUBLE) {
        set_double(child, get_double(from) + (shared_random_next() / 32767.0 - 0.5) * 0.005);
    }
}

void gp_array::apply_member(int i) {
    if (!parameter_ || i < 0 || i >= count_) return;
    if (kind_ == DT_ENUM)
        parameter_->SetValueText(int_to_text(get_short(i)));
    else if (kind_ == DT_DOUBLE)
        parameter_->SetValueText(double_to_text(get_double(i)));
}
