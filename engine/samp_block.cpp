#include "engine/samp_block.h"

#include <cstring>
#include <new>

USampBlock::USampBlock(int block_size) : size_(block_size > 0 ? block_size : 1) {
    const size_t n = static_cast<size_t>(size_) + kGuardSamples;
    data_ = static_cast<float*>(::operator new[](n * sizeof(float), std::align_val_t(16)));
    std::memset(data_, 0, n * sizeof(float));
}

USampBlock::~USampBlock() { ::operator delete[](data_, std::align_val_t(16)); }

void USampBlock::fill(int start, int count, float value) {
    float* p = data_ + start;
    for (int i = 0; i < count; ++i) p[i] = value;
}

void USampBlock::set_all(float value) { fill(0, size_, value); }

void USampBlock::add(const USampBlock& other) {
    const int n = size_ < other.size_ ? size_ : other.size_;
    for (int i = 0; i < n; ++i) data_[i] += other.data_[i];
}
