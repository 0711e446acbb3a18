#include "modules/dsp/ug_switch.h"

#include <algorithm>

#include "document/pin_types.h"

namespace {
constexpr const char* kChoiceHelp =
    "Chooses which output to route the input signal to.  Connect to a 'List Entry' module.";

int clamp_choice(int16_t choice, size_t n) { return std::clamp(static_cast<int>(choice), 0, static_cast<int>(n) - 1); }
}  // namespace

// ---- Switch (1->Many) --------------------------------------------------------

void ug_switch::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&choice_, "Choice", DR_IN, DT_ENUM, "0", "{AUTO}", 0, kChoiceHelp));
    pin_list_add(list, InterfaceObject(nullptr, "Input", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Spare Output", DR_OUT, DT_FSAMPLE, "", "",
                                       IO_RENAME | IO_AUTODUPLICATE | IO_DYNAMIC, ""));
}

void ug_switch::count_audio_pins() {
    ug_base::count_audio_pins();
    outputs_.clear();
    for (UPlug* p : plugs_)
        if (!p->is_input() && p->datatype == DT_FSAMPLE) outputs_.push_back(p);
    zero_countdown_.assign(outputs_.size(), 0);
}

void ug_switch::open() {
    ug_base::open();
    zero_countdown_.assign(outputs_.size(), 0);
    select(own_clock_);
}

void ug_switch::select(uint32_t time) {
    if (outputs_.empty()) return;
    if (selected_number_ >= 0) {
        zero_countdown_[static_cast<size_t>(selected_number_)] = sub_block_size();
        selected_pin_->set_pin_state(time, ST_ONE_OFF);
    }
    selected_number_ = clamp_choice(choice_, outputs_.size());
    selected_pin_ = outputs_[static_cast<size_t>(selected_number_)];
    selected_ = selected_pin_->get_index();
    selected_pin_->set_pin_state(time, input_state_ == ST_STOP ? ST_ONE_OFF : input_state_);
    reset_static_countdown();
}

void ug_switch::resume() {
    ug_base::resume();
    for (int32_t& z : zero_countdown_)
        if (z > 0) z = sub_block_size();
}

bool ug_switch::any_zeros_left() const {
    return std::any_of(zero_countdown_.begin(), zero_countdown_.end(), [](int32_t z) { return z > 0; });
}

void ug_switch::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    if (c->to == get_plug(0)) {
        select(time);
    } else if (c->to == get_plug(1)) {
        input_state_ = state;
        if (selected_pin_) selected_pin_->set_pin_state(time, state);
    }
    if (outputs_.empty()) {
        set_sleep_routine();
        return;
    }
    int32_t& mine = zero_countdown_[static_cast<size_t>(selected_number_)];
    if (input_state_ == ST_RUN) {
        mine = -1;
        if (any_zeros_left())
            set_block_routine(&ug_switch::zero_and_copy);
        else
            set_block_routine(&ug_switch::copy);
    } else {
        mine = sub_block_size();
        reset_static_countdown();
        set_block_routine(&ug_switch::zero_and_copy);
    }
}

void ug_switch::copy(int offset, int count) {
    if (!selected_pin_) return;
    std::copy_n(in_ + offset, count, selected_pin_->get_buffer() + offset);
}

void ug_switch::zero_and_copy(int offset, int count) {
    bool left = false;
    for (size_t k = 0; k < outputs_.size(); ++k) {
        int32_t& z = zero_countdown_[k];
        if (z <= 0) continue;
        std::fill_n(outputs_[k]->get_buffer() + offset, count, 0.0f);
        z -= count;
        left = left || z > 0;
    }
    copy(offset, count);
    if (input_state_ == ST_RUN) {
        if (!left) set_block_routine(&ug_switch::copy);
        return;
    }
    // A static input: the selected output holds it for one static
    // countdown, then the switch sleeps.
    static_countdown_ -= count;
    if (static_countdown_ <= 0 && !left) set_sleep_routine();
}

// ---- Switch (Many->1) --------------------------------------------------------

void ug_switch2::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&choice_, "Choice", DR_IN, DT_ENUM, "0", "{AUTO}", 0, kChoiceHelp));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(nullptr, "Spare Input", DR_IN, DT_FSAMPLE, "", "",
                                       IO_VOICE_NEUTRAL | IO_RENAME | IO_AUTODUPLICATE | IO_DYNAMIC, ""));
}

void ug_switch2::count_audio_pins() {
    ug_base::count_audio_pins();
    inputs_.clear();
    for (UPlug* p : plugs_)
        if (p->is_input() && p->datatype == DT_FSAMPLE) inputs_.push_back(p);
    input_states_.assign(inputs_.size(), ST_STOP);
}

void ug_switch2::open() {
    ug_base::open();
    input_states_.assign(inputs_.size(), ST_STOP);
    select(own_clock_);
}

void ug_switch2::select(uint32_t time) {
    if (inputs_.empty()) return;
    selected_ = static_cast<int16_t>(clamp_choice(choice_, inputs_.size()));
    const int32_t s = input_states_[static_cast<size_t>(selected_)];
    get_plug(1)->set_pin_state(time, s == ST_RUN ? ST_RUN : ST_ONE_OFF);
}

void ug_switch2::choose_routine() {
    if (inputs_.empty()) {
        set_sleep_routine();
    } else if (input_states_[static_cast<size_t>(selected_)] == ST_RUN) {
        set_block_routine(&ug_switch2::copy);
    } else {
        reset_static_countdown();
        set_block_routine(&ug_switch2::copy_static);
    }
}

void ug_switch2::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    if (c->to == get_plug(0)) {
        select(time);
        choose_routine();
        return;
    }
    const auto it = std::find(inputs_.begin(), inputs_.end(), c->to);
    if (it == inputs_.end()) return;
    const auto i = static_cast<size_t>(it - inputs_.begin());
    input_states_[i] = state;
    if (static_cast<int>(i) != selected_) return;
    get_plug(1)->set_pin_state(time, state);
    choose_routine();
}

void ug_switch2::copy(int offset, int count) {
    if (inputs_.empty()) return;
    const float* in = inputs_[static_cast<size_t>(selected_)]->get_buffer();
    if (in)
        std::copy_n(in + offset, count, out_ + offset);
    else
        std::fill_n(out_ + offset, count, 0.0f);
}

void ug_switch2::copy_static(int offset, int count) {
    copy(offset, count);
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}
