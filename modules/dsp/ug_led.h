#pragma once
// "LED Indicator" (and the retired "obs1") and "Peak Meter": watch
// "Signal in" and keep a display value that the module's document reads
// when the GUI thread refreshes it.
//
// LED: 0 (dark) or 100 (lit). The first sample above "Threshold" lights it
// at once; each refresh (every sample rate / 6 samples) shows what the last
// period saw, so a single sample lights it until the second refresh after
// it. Peak meter: the largest sample of each period, as a position in
// decibels (-100 to 90 at a 5 V peak) or linear (100 at a 10 V peak); it
// rises at once and falls at most 20 per period.
//
// The refresh timer stops one period after the input stopped streaming
// (the LED then sleeps); a streaming or stepping input restarts it.
#include <atomic>
#include <cstdint>

#include "engine/ug_base.h"
#include "engine/unit_timer.h"

class ug_led : public ug_base {
public:
    enum mode_type : int16_t { MODE_LED = 0, MODE_PEAK = 1 };
    enum response_type : int16_t { RESPONSE_DECIBEL = 0, RESPONSE_LINEAR = 1 };

    ug_led();
    ug_base* create() override { return new ug_led(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void handle_event(ug_event* e) override;

    void led_scan(int offset, int count);
    void peak_scan(int offset, int count);
    void led_refresh();
    void peak_refresh();

    // What the document shows; -1 from open until the first refresh.
    float display() const { return display_.load(std::memory_order_relaxed); }
    int16_t mode() const { return mode_; }
    int32_t period() const { return period_; }
    bool timer_running() const { return timer_running_ != 0; }

protected:
    int16_t mode_ = MODE_LED;
    int16_t response_ = RESPONSE_DECIBEL;
    float* in_ = nullptr;

private:
    void refresh();

    // Written on the audio thread, read by the GUI thread's refresh.
    std::atomic<float> display_{-1.0f};
    float* threshold_ = nullptr;
    uint8_t stop_pending_ = 0;
    uint8_t timer_running_ = 0;
    float accumulator_ = 0.0f;
    block_routine scan_ = nullptr;
    int32_t period_ = 1;
    unit_timer timer_{this};
};

class ug_peak_meter : public ug_led {
public:
    ug_peak_meter() { mode_ = MODE_PEAK; }
    ug_base* create() override { return new ug_peak_meter(); }
    void declare_pins(InterfaceObjectArray& list) override;
};

// The peak meter's position for a period maximum (Decibel: 22.5 log10(2 m)
// + 90, at least -100; Linear: 100 m).
float peak_meter_target(int16_t response, float maximum);
