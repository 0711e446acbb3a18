#pragma once
// "Float Adder": the hidden module that sums every audio output wired into
// one input; "Voice Combiner": the same adder placed by the user, where
// voice marking stops. Static inputs are held as one constant; when nothing
// streams the adder fills one sub-block and sleeps.
#include <cstdint>
#include <vector>

#include "engine/input_array.h"
#include "engine/ug_base.h"

class USampBlock;

class ug_adder : public ug_base {
public:
    ug_adder();
    ug_base* create() override { return new ug_adder(); }
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    // Binds pin 0 to the output block and pin 1 to the input array.
    void count_audio_pins() override;

    void static_fill(int offset, int count);
    void sum_with_constant(int offset, int count);
    void sum(int offset, int count);

    float constant() const { return constant_; }
    InputArray_Float& inputs() { return inputs_; }

protected:
    void recompute(uint32_t time);

    float constant_ = 0.0f;
    std::vector<const float*> streams_;
    float* out_ = nullptr;
    int32_t last_stream_ = -1;
    // An output wired back into its own input is summed sample by sample.
    bool out_is_stream_ = false;
    InputArray_Float inputs_;
    USampBlock* out_block_ = nullptr;
    uint8_t sse_ = 0;
};

class ug_voice_combiner : public ug_adder {
public:
    ug_voice_combiner();
    ~ug_voice_combiner() override = default;
    ug_base* create() override { return new ug_voice_combiner(); }
};
