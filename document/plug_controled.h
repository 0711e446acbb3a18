#pragma once
// A pin of the "Control Plugs" module: its own stored direction, datatype
// and list, driven by a panel control through a feature variable.
#include <cstdint>
#include <string>

#include "document/feature.h"
#include "document/plug.h"

class CPlugControled : public CPlugNameable {
    KV_DECLARE_SERIAL(CPlugControled)
public:
    // As the archive makes it: DR_IN, audio.
    CPlugControled();

    // The nameable fields, int32 direction, int32 datatype, list text; the
    // feature variable is then made.
    void Serialize(CArchive& ar) override;
    // Pushes the value text into the feature variable.
    void AfterLoad() override;

    int32_t GetDirection() override { return direction_; }
    int32_t GetDatatype() override { return datatype_; }
    // The definition's flags without 0x100, plus 0x10 for a text with a
    // list, plus 0x20 for an output.
    uint32_t GetFlags() override;
    std::string GetFileExtension() override { return list_; }
    bool IsFileName() override { return !list_.empty(); }
    // Audio: the value text becomes 10 x the value ("%f").
    void set_normalised(float x) override;

    const std::string& list_text() const { return list_; }

private:
    void create_feature_variable();

    int32_t direction_;
    int32_t datatype_;
    std::string list_;
};

// The float variable of an output pin of "Control Plugs": when it changes it
// sets the pin's normalised value to the variable x 0.1.
class variable_float_normalised_plug : public variable<float> {
public:
    explicit variable_float_normalised_plug(CPlug2* pin) : pin_(pin) {}
    void notify_controls() override;

private:
    CPlug2* pin_;
};
