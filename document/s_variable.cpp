#include "document/s_variable.h"

#include <cstdint>
#include <cstdlib>

#include "common/conversions.h"
#include "document/pin_types.h"
#include "engine/samp_block.h"

sVariable::~sVariable() { release_storage(); }

sVariable& sVariable::operator=(const sVariable& other) {
    if (this != &other) {
        release_storage();
        value_ = other.value_;
        datatype_ = other.datatype_;
    }
    return *this;
}

void sVariable::allocate_storage(int32_t datatype, int block_size) {
    release_storage();
    datatype_ = datatype;
    switch (datatype) {
        case DT_ENUM: value_ = new int16_t(0); break;
        case DT_TEXT: value_ = new std::string(); break;
        case DT_DOUBLE: value_ = new double(0.0); break;
        case DT_BOOL: value_ = new uint8_t(0); break;
        case DT_FSAMPLE: value_ = new USampBlock(block_size); break;
        case DT_FLOAT: value_ = new float(0.0f); break;
        default: value_ = nullptr; break;  // MIDI and unknown kinds hold nothing
    }
    owned_ = value_ != nullptr;
}

void sVariable::release_storage() {
    if (!owned_) return;
    switch (datatype_) {
        case DT_ENUM: delete as_enum(); break;
        case DT_TEXT: delete as_text(); break;
        case DT_DOUBLE: delete as_double(); break;
        case DT_BOOL: delete as_bool(); break;
        case DT_FSAMPLE: delete as_block(); break;
        case DT_FLOAT: delete as_float(); break;
        default: break;
    }
    value_ = nullptr;
    owned_ = false;
}

void sVariable::set_from_text(const std::string& text) { set_value_from_text_typed(value_, datatype_, text); }

namespace {
// Base-10 integer read with 32-bit saturation, the same on every build.
int32_t read_int32(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
}  // namespace

void set_value_from_text_typed(void* value, int32_t datatype, const std::string& text) {
    if (!value) return;
    switch (datatype) {
        case DT_ENUM:
            // The low 16 bits of the integer.
            *static_cast<int16_t*>(value) = static_cast<int16_t>(static_cast<uint32_t>(read_int32(text)) & 0xFFFFu);
            break;
        case DT_TEXT: *static_cast<std::string*>(value) = text; break;
        case DT_DOUBLE: *static_cast<double*>(value) = text_to_double(text); break;
        case DT_BOOL: *static_cast<uint8_t*>(value) = read_int32(text) != 0 ? 1 : 0; break;
        case DT_FSAMPLE: {
            const float v = static_cast<float>(text_to_double(text) * 0.1f);
            static_cast<USampBlock*>(value)->set_all(v);
            break;
        }
        case DT_FLOAT: *static_cast<float*>(value) = static_cast<float>(text_to_double(text)); break;
        default: break;
    }
}
