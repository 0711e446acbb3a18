#pragma once
// One cell or field of a sequencer document as a parameter for the panel:
// a drum step button ("DB", index = step), a drum row button ("BB", index =
// row) or a named field (index = field number). The document answers every
// read and carries out every change; the parameter then tells its listeners.
#include <cstdint>
#include <string>

#include "document/generic_parameter.h"

class CPattSeq;

class parameter_sequencer : public generic_parameter {
public:
    enum Kind : int32_t { kStepButton = 0, kRowButton = 1, kField = 2 };
    // Field numbers.
    enum Field : int32_t {
        F_BPM = 0,
        F_STEP_NUM = 1,
        F_STEP_COUNT = 2,
        F_BAR = 3,
        F_PATTERN = 4,
        F_NOTE = 5,
        F_VELOCITY = 6,
        F_MODULATION = 7,
        F_MODE = 8,
        F_BEAT = 9,
        F_SLIDE = 10,
        kFieldCount = 11,
    };

    parameter_sequencer(int32_t kind, CPattSeq* owner, int32_t index) : kind_(kind), owner_(owner), index_(index) {}

    int32_t kind() const { return kind_; }
    int32_t index() const { return index_; }

    // The widget the sequencer's panel grid places for this parameter.
    CVisualOb* create_default_control() override;
    float get_normalised() override;
    void set_normalised(float x) override;
    std::string GetUnitText() override { return {}; }
    bool IsPerProgram() override { return false; }
    bool IsNameEditable() override { return false; }
    bool IsValueEditable() override;
    std::string GetValueText() override;
    void SetValueText(const std::string& text) override;
    std::string GetName() override;
    void SetName(const std::string&) override {}
    int32_t GetDatatype() override;
    std::string GetListText() override;
    std::string GetHelpText() override { return GetName(); }
    std::string GetFileExtension() override { return {}; }
    bool IsFileName() override { return false; }

    static const char* field_name(int32_t field);

private:
    int32_t kind_;
    CPattSeq* owner_;
    int32_t index_;
};
