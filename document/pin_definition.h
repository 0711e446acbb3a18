#pragma once
// Pin definitions: every module type declares its pins once, in order; the
// position of a definition is the pin index stored in patch files.
#include <cstdint>
#include <string>
#include <vector>

#include "document/pin_types.h"
#include "document/s_variable.h"

struct pin_range {
    double a = 100;        // carried, read by nothing
    double b = 0;          // carried, read by nothing
    double value_max = 10;
    double value_min = 0;
};

// Parses a four-number range text; any other token count gives the defaults.
pin_range parse_pin_range(const std::string& text);

class InterfaceObject : public sVariable {
public:
    InterfaceObject() = default;
    InterfaceObject(void* value, const std::string& name, int32_t direction, int32_t datatype,
                    const std::string& default_text, const std::string& list_text, uint32_t flags,
                    const std::string& help, float** buffer_ptr = nullptr);

    int32_t get_datatype() const { return datatype_; }
    int32_t get_direction() const { return direction_; }
    const std::string& get_name() const { return name_; }
    const std::string& get_default() const { return default_; }
    const std::string& get_list() const { return list_; }
    const std::string& get_help() const { return help_; }
    uint32_t get_flags() const { return flags_; }
    float** get_buffer_ptr() const { return buffer_ptr_; }
    void* get_value_ptr() const { return value_; }
    bool is_not_voice_neutral() const { return (flags_ & IO_VOICE_NEUTRAL) == 0; }
    pin_range get_range() const { return parse_pin_range(list_); }
    void assign(const InterfaceObject& other) { *this = other; }

private:
    float** buffer_ptr_ = nullptr;
    int32_t direction_ = DR_IN;
    std::string help_;
    std::string name_;
    std::string default_;
    std::string list_;
    uint32_t flags_ = 0;
};

using InterfaceObjectArray = std::vector<InterfaceObject>;

// Appends a copy; returns its index.
int pin_list_add(InterfaceObjectArray& list, const InterfaceObject& def);
