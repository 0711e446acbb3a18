#pragma once
// Named numeric tables shared by every module that asks for the same name.
#include <cstdint>

class LookupTable {
public:
    LookupTable() = default;
    virtual ~LookupTable();
    LookupTable(const LookupTable&) = delete;
    LookupTable& operator=(const LookupTable&) = delete;

    // Frees the old entries and allocates n (contents undefined); the filled
    // byte is left alone.
    void allocate(int32_t n);
    void allocate_int(int32_t n);
    // Values strictly between -1e-20 and 1e-20 are stored as 0.
    void set_value(int32_t index, float value);
    void set_int_value(int32_t index, int32_t value) { ints()[index] = value; }
    float get_value(int32_t index) const { return floats()[index]; }
    int32_t get_int_value(int32_t index) const { return ints()[index]; }
    // Linear interpolation over 512 intervals; x in 0..1 (1 reads the guard
    // entry). Never reads outside the table.
    float interpolate(float x) const;

    int32_t size() const { return size_; }
    bool is_filled() const { return filled_ != 0; }
    void set_filled(bool f) { filled_ = f ? 1 : 0; }
    float* float_data() { return floats(); }
    const float* float_data() const { return floats(); }
    int32_t* int_data() { return ints(); }

private:
    float* floats() const { return static_cast<float*>(data_); }
    int32_t* ints() const { return static_cast<int32_t*>(data_); }
    void release_data();

    int32_t size_ = 0;
    uint8_t filled_ = 0;
    void* data_ = nullptr;
};

// Float entries.
class ULookup : public LookupTable {
public:
    // Destroys a float table.
    void release() { delete this; }
};

// Integer entries (oscillator pitch increments).
class ULookup_Integer : public LookupTable {};

// One band-limited wave of an oscillator.
class Uwavetable : public ULookup {
public:
    uint32_t band_high = 0xFFFFFFFFu;  // largest increment free of aliasing
    uint32_t band_low = 0;
    uint32_t next_band_high = 0;
};
