#pragma once
// "Volt Meter": a leaky mean of "Signal in" over about 1000 samples (mode
// DC) or of its squares (mode AC RMS), handed to the module's document 2
// or 5 times a second ("Update Rate"). The timer stops, and the meter
// sleeps, once the input has stopped streaming and the reading has
// settled; a streaming or stepping input (or a new mode) restarts it.
#include <atomic>
#include <cstdint>

#include "engine/ug_base.h"
#include "engine/unit_timer.h"

class ug_volt_meter : public ug_base {
public:
    enum mode_type : int16_t { MODE_DC = 0, MODE_AC_RMS = 1 };

    ug_volt_meter();
    ug_base* create() override { return new ug_volt_meter(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void handle_event(ug_event* e) override;

    void accumulate_dc(int offset, int count);
    void accumulate_ac(int offset, int count);
    void refresh();

    // Signal units; in AC RMS mode the mean of the squares. -1 from open
    // until the first refresh.
    float display() const { return display_.load(std::memory_order_relaxed); }
    float average() const { return average_; }
    int16_t mode() const { return mode_; }
    bool timer_running() const { return timer_running_ != 0; }
    // Samples between refreshes at the present "Update Rate".
    int32_t refresh_period();

private:
    void pick_accumulate();
    void fold(float sum, int count);

    // Written on the audio thread, read by the GUI thread's refresh.
    std::atomic<float> display_{-1.0f};
    int16_t mode_ = MODE_DC;
    int16_t rate_ = 0;
    uint8_t stop_pending_ = 0;
    uint8_t timer_running_ = 0;
    float average_ = 0.0f;
    block_routine accumulate_ = nullptr;
    float* in_ = nullptr;
    unit_timer timer_{this};
};
