#pragma once
// The engine object of "Control Plugs". Its pins are made from the module's
// document pins. Its outputs carry the values panel widgets set in the
// document; towards the panel it averages every audio input (pin 0 aside)
// and reports the averages about ten times a second, and posts every text
// input that changes, each report asking the GUI thread to refresh the
// document. When no audio input streams any more it reports once more and
// sleeps.
//
// The average follows a block of n samples with the weight min(n, 1000) /
// 1000, so it never turns negative on long blocks; the averages and their
// changed marks are atomics the GUI thread reads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ug_base.h"
#include "engine/unit_timer.h"

class CControlPlugs;

class ug_control_plugs : public ug_base {
public:
    struct averaged_input {
        UPlug* pin = nullptr;
        std::atomic<float> average{0.0f};
        float reported = 0.0f;
        std::atomic<uint8_t> changed{0};
        int32_t pin_index = 0;
    };

    ug_base* create() override { return new ug_control_plugs(); }
    void declare_pins(InterfaceObjectArray& list) override;
    // Storage for every pin, from the last to the first; nothing counted.
    void count_audio_pins() override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void handle_event(ug_event* e) override;

    void average_routine(int offset, int count);
    void check();

    // The document that takes the texts (set by the document).
    void set_document_texts(CControlPlugs* document) { texts_ = document; }
    const std::vector<std::unique_ptr<averaged_input>>& averaged_inputs() const { return inputs_; }
    int32_t period() const { return period_; }
    bool timer_running() const { return timer_running_ != 0; }

private:
    uint8_t idle_ = 0;
    uint8_t stop_requested_ = 0;
    uint8_t timer_running_ = 0;
    int32_t period_ = 1;
    std::vector<std::unique_ptr<averaged_input>> inputs_;
    CControlPlugs* texts_ = nullptr;
    unit_timer timer_{this};
};
