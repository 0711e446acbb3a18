#pragma once
// Base of the logic modules with several outputs (counters and the shift
// register): each output is a stepped smart output, the inputs are logic
// levels. While an input streams, every level change is found at its
// sample and the module's state is evaluated there; with static inputs it
// is evaluated at each input change. The module sleeps once every output
// has held its level for one static countdown and no input streams.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/smart_output.h"
#include "engine/ug_base.h"

class ug_logic_complex : public ug_base {
public:
    ug_logic_complex();
    // The base count, then one level and sample pointer per audio input and
    // one stepped smart output per audio output, in pin order.
    void count_audio_pins() override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // Updates the module's state and outputs at its present time.
    virtual void evaluate() = 0;

    void process(int offset, int count);
    void process_outputs(int offset, int count);

    int output_count() const { return static_cast<int>(outputs_.size()); }
    float output_value(int k) const { return outputs_[static_cast<size_t>(k)]->value(); }
    bool streaming() const { return streaming_; }

protected:
    // Output k steps to 5 V (high) or 0 V at the module's present time.
    void set_output(int k, bool high);
    // The level rule applied to the present value of audio input k; true
    // when it raised the level.
    bool input_rose(int k, bool& level);

private:
    std::vector<std::unique_ptr<smart_output>> outputs_;
    std::vector<UPlug*> inputs_;
    std::vector<uint8_t> levels_;
    std::vector<const float*> samples_;
    std::vector<float> zeros_;  // read by an input that has no source
    bool streaming_ = false;
};
