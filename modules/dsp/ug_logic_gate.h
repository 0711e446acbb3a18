#pragma once
// "AND Gate", "OR Gate", "XOR Gate", "NAND Gate" and "NOR Gate": any number
// of logic inputs (one per wired "Input" pin) and one logic output. Every
// level change is found at its sample; the output steps there (announced
// as ST_ONE_OFF). With static inputs the output is written for one static
// countdown after the last change, then the gate sleeps.
#include <cstdint>
#include <vector>

#include "engine/ug_base.h"

class ug_logic_gate : public ug_base {
public:
    enum pin : int { PN_OUTPUT = 0, PN_FIRST_INPUT = 1 };

    ug_logic_gate();
    void declare_pins(InterfaceObjectArray& list) override;
    // The base count, then one level, state and sample pointer per input;
    // the output starts as the gate function of all-low inputs.
    void count_audio_pins() override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // The gate function of the present input levels.
    virtual bool evaluate() const = 0;

    void process(int offset, int count);
    void on_level_change(uint32_t time);

    int input_count() const { return static_cast<int>(inputs_.size()); }
    bool input_level(int k) const { return levels_[static_cast<size_t>(k)] != 0; }
    float output_value() const { return output_value_; }

protected:
    int count_high() const;

private:
    std::vector<UPlug*> inputs_;
    std::vector<uint8_t> levels_;
    std::vector<int32_t> states_;
    std::vector<const float*> samples_;
    std::vector<float> zeros_;  // read by an input that has no source
    int32_t highest_state_ = ST_STOP;
    float output_value_ = 0.0f;
    float* out_ = nullptr;
};

class ug_logic_AND : public ug_logic_gate {
public:
    ug_base* create() override { return new ug_logic_AND(); }
    bool evaluate() const override { return count_high() == input_count(); }
};

class ug_logic_OR : public ug_logic_gate {
public:
    ug_base* create() override { return new ug_logic_OR(); }
    bool evaluate() const override { return count_high() > 0; }
};

// Exactly one input high (three high inputs give 0 V).
class ug_logic_XOR : public ug_logic_gate {
public:
    ug_base* create() override { return new ug_logic_XOR(); }
    bool evaluate() const override { return count_high() == 1; }
};

class ug_logic_NAND : public ug_logic_gate {
public:
    ug_base* create() override { return new ug_logic_NAND(); }
    bool evaluate() const override { return count_high() < input_count(); }
};

class ug_logic_NOR : public ug_logic_gate {
public:
    ug_base* create() override { return new ug_logic_NOR(); }
    bool evaluate() const override { return count_high() == 0; }
};
