#pragma once
// A typed value: either a view of a module's own member variable (the base
// of a pin definition) or a holder that owns storage for its datatype.
#include <cstdint>
#include <string>

class USampBlock;

class sVariable {
public:
    sVariable() = default;
    sVariable(void* value, int32_t datatype) : value_(value), datatype_(datatype) {}
    virtual ~sVariable();
    sVariable(const sVariable& other) : value_(other.value_), datatype_(other.datatype_) {}
    sVariable& operator=(const sVariable& other);

    // Value-holder use: storage for the datatype (an audio holder gets one
    // sample block of `block_size` samples).
    void allocate_storage(int32_t datatype, int block_size);
    void release_storage();
    // Stores the value a value text gives for the datatype.
    void set_from_text(const std::string& text);

    void* value() const { return value_; }
    int32_t datatype() const { return datatype_; }
    bool owns_storage() const { return owned_; }

    int16_t* as_enum() const { return static_cast<int16_t*>(value_); }
    std::string* as_text() const { return static_cast<std::string*>(value_); }
    double* as_double() const { return static_cast<double*>(value_); }
    uint8_t* as_bool() const { return static_cast<uint8_t*>(value_); }
    USampBlock* as_block() const { return static_cast<USampBlock*>(value_); }
    float* as_float() const { return static_cast<float*>(value_); }

protected:
    void* value_ = nullptr;
    int32_t datatype_ = 0;

private:
    bool owned_ = false;
};

// Writes the value a text gives for `datatype` into `value` (the storage of
// that datatype); does nothing for MIDI or a null address.
void set_value_from_text_typed(void* value, int32_t datatype, const std::string& text);
