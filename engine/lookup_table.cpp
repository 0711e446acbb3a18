#include "engine/lookup_table.h"

#include <cmath>
#include <new>

static_assert(sizeof(float) == sizeof(int32_t), "table entries are 32-bit");

LookupTable::~LookupTable() { release_data(); }

void LookupTable::release_data() {
    ::operator delete(data_);
    data_ = nullptr;
    size_ = 0;
}

void LookupTable::allocate(int32_t n) {
    release_data();
    if (n <= 0) return;
    data_ = ::operator new(static_cast<size_t>(n) * sizeof(float));
    size_ = n;
}

void LookupTable::allocate_int(int32_t n) { allocate(n); }

void LookupTable::set_value(int32_t index, float value) {
    if (value != 0.0f && value > -1e-20f && value < 1e-20f) value = 0.0f;
    floats()[index] = value;
}

float LookupTable::interpolate(float x) const {
    if (size_ <= 0) return 0.0f;
    const float* d = floats();
    const float last = static_cast<float>(size_ - 1);
    float p = x * 512.0f;
    if (!(p > 0.0f)) p = 0.0f;  // negative or NaN
    if (p >= last) return d[size_ - 1];
    const float i = std::floor(p);
    const int32_t n = static_cast<int32_t>(i);
    const float f = p - i;
    return d[n] + f * (d[n + 1] - d[n]);
}
