#pragma once
// "Switch (1->Many)" (also the retired "Z-Filter obsolete") sends "Input" to
// the output that "Choice" selects; "Switch (Many->1)" passes the input
// that "Choice" selects to "Output". The outputs (inputs) are the module's
// auto-duplicating spare pins, so a switch has as many as are wired; a
// choice beyond them selects the last, a negative one the first.
//
// A deselected output of "Switch (1->Many)" carries zeros for one
// sub-block and then stays static at 0. "Switch (Many->1)" follows the
// stream state of the selected input only: a static one is written for one
// static countdown and then the switch sleeps.
#include <cstdint>
#include <vector>

#include "engine/ug_base.h"

class ug_switch : public ug_base {
public:
    ug_switch() { set_block_routine(&ug_switch::copy); }
    ug_base* create() override { return new ug_switch(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void count_audio_pins() override;
    void open() override;
    void resume() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void copy(int offset, int count);
    void zero_and_copy(int offset, int count);

    // The pin index of the selected output (2 + its number), -1 for none.
    int32_t selected() const { return selected_; }
    int output_count() const { return static_cast<int>(outputs_.size()); }
    int32_t zero_countdown(int output) const { return zero_countdown_[static_cast<size_t>(output)]; }

private:
    void select(uint32_t time);
    bool any_zeros_left() const;

    std::vector<UPlug*> outputs_;
    std::vector<int32_t> zero_countdown_;
    UPlug* selected_pin_ = nullptr;
    float* in_ = nullptr;
    int32_t input_state_ = ST_STOP;
    int16_t choice_ = 0;
    int32_t selected_ = -1;
    int selected_number_ = -1;
};

class ug_switch2 : public ug_base {
public:
    ug_switch2() { set_sleep_routine(); }
    ug_base* create() override { return new ug_switch2(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void count_audio_pins() override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void copy(int offset, int count);
    void copy_static(int offset, int count);

    // The selected input number.
    int16_t selected() const { return selected_; }
    int input_count() const { return static_cast<int>(inputs_.size()); }

private:
    void select(uint32_t time);
    void choose_routine();

    std::vector<UPlug*> inputs_;
    std::vector<int32_t> input_states_;
    float* out_ = nullptr;
    int16_t selected_ = 0;
    int16_t choice_ = 0;
};
