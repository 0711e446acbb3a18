#pragma once
// One grid cell of audio samples: the storage of an audio output.
#include <cstddef>

class USampBlock {
public:
    // `block_size` samples plus 8 guard samples, 16-byte aligned, zeroed.
    explicit USampBlock(int block_size);
    ~USampBlock();
    USampBlock(const USampBlock&) = delete;
    USampBlock& operator=(const USampBlock&) = delete;

    float* data() { return data_; }
    const float* data() const { return data_; }
    int size() const { return size_; }

    void fill(int start, int count, float value);
    void set_all(float value);
    void clear() { set_all(0.0f); }
    float get(int index) const { return data_[index]; }
    void set(int index, float value) { data_[index] = value; }
    void add(const USampBlock& other);

    static constexpr int kGuardSamples = 8;

private:
    float* data_;
    int size_;
};
