#pragma once
// How an owner describes one of its features to a panel widget or a pin.
#include <cstdint>
#include <string>

class generic_control;
class generic_feature;

struct feature_info {
    std::string name;
    int32_t datatype = 0;     // pin datatype code
    std::string text;         // enum list, or default file extension
    generic_feature* feature = nullptr;   // null when the owner has none
    generic_control* control = nullptr;   // a control the owner wants bound
    uint8_t flags = 0;                    // 1: the control's main value
    bool has_variable() const { return feature != nullptr; }
};

class has_features {
public:
    virtual ~has_features() = default;
    // Fills `info` and returns true when the owner has feature `number`.
    virtual bool DescribeFeature(int number, feature_info& info) { return false; }
};
