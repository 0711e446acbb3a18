/*
 * One engine serves both an LED and a peak meter, with mode_ choosing the scan and the refresh.
 * The scan runs on each block and leaves its result in accumulator_; a timer event about six times
 * a second moves that result to display_ and asks for a redraw when it changes. Once the input is
 * static the timer is allowed to run out, and on_plug_state_change starts it again, with
 * timer_running_ keeping a second one from being queued.
 */
#include "modules/dsp/ug_led.h"

#include <cmath>

#include "document/pin_types.h"

namespace {
constexpr float kLit = 100.0f;
constexpr float kPeakFloor = -100.0f;
constexpr float kLargestFall = -20.0f;
}  // namespace

float peak_meter_target(int16_t response, float maximum) {
    // The self-comparison is false for a NaN alone, which then reads 0.
    if (response == ug_led::RESPONSE_LINEAR) return maximum == maximum ? 100.0f * maximum : 0.0f;
    // A maximum of 0.5 gives log10(1) = 0 and a reading of 90; 0.05 gives 67.5. At or below 0 the
    // log is taken of 1e-12, giving -180, which is raised to -100.
    const float m = 2.0f * maximum;
    const float t = 22.5f * std::log10(m > 1e-12f ? m : 1e-12f) + 90.0f;  // NaN gives the floor too
    return t > kPeakFloor ? t : kPeakFloor;
}

ug_led::ug_led() { set_flag(UGF_DISPLAY | UGF_VOICE_STOP); }

void ug_led::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL,
                                       "Input signal", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Threshold", DR_IN, DT_FSAMPLE, "3.333", "100, 0, 10, 0",
                                       IO_VOICE_NEUTRAL, "Voltage where light switches on", &threshold_));
    pin_list_add(list, InterfaceObject(nullptr, "Appearance", DR_PARAMETER, DT_ENUM, "0", "LED", 0,
                                       "Not currently Used"));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI In", DR_IN, DT_MIDI, "0", "", IO_HIDDEN, ""));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI Out", DR_OUT, DT_MIDI, "", "", IO_HIDDEN, ""));
}

void ug_peak_meter::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL,
                                       "Input signal", &in_));
    pin_list_add(list, InterfaceObject(&response_, "Response", DR_IN, DT_ENUM, "0", "Decibel, Linear", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI In", DR_IN, DT_MIDI, "0", "", IO_HIDDEN, ""));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI Out", DR_OUT, DT_MIDI, "", "", IO_HIDDEN, ""));
}

void ug_led::open() {
    ug_base::open();
    if (mode_ == MODE_PEAK) {
        scan_ = static_cast<block_routine>(&ug_led::peak_scan);
        // The peak meter declares no threshold pin, and peak_scan does not read this pointer.
        threshold_ = nullptr;
    } else {
        scan_ = static_cast<block_routine>(&ug_led::led_scan);
    }
    set_block_routine(scan_);
    // A rate below 6 Hz would make a period of 0 and a refresh that never
    // lets time pass.
    const int32_t p = static_cast<int32_t>(sample_rate()) / 6;
    period_ = p > 0 ? p : 1;
    // An LED's accumulator_ is 0 or 100, so -1 differs from both and the first refresh is sure to
    // draw.
    display_.store(-1.0f, std::memory_order_relaxed);
    accumulator_ = 0.0f;
    stop_pending_ = 0;
    timer_.post(0, 0);
    timer_running_ = 1;
}

void ug_led::handle_event(ug_event* e) {
    if (unit_timer::is_timer_event(*e))
        refresh();
    else
        ug_base::handle_event(e);
}

void ug_led::refresh() {
    if (mode_ == MODE_PEAK)
        peak_refresh();
    else
        led_refresh();
}

void ug_led::led_scan(int offset, int count) {
    const float* x = in_ + offset;
    const float* t = threshold_ + offset;
    for (int i = 0; i < count; ++i) {
        if (x[i] > t[i]) {
            accumulator_ = kLit;
            // One crossing settles the period, so scanning rests until led_refresh puts scan_
            // back. The light is shown at once, without waiting for the timer.
            set_block_routine(&ug_base::no_op_routine);
            if (display() != kLit) {
                display_.store(kLit, std::memory_order_relaxed);
                request_gui_update();
            }
            return;
        }
    }
}

void ug_led::peak_scan(int offset, int count) {
    const float* x = in_ + offset;
    float m = accumulator_;
    // The signed value is compared, so negative swings do not count, and a NaN fails the test and
    // is passed over.
    for (int i = 0; i < count; ++i) m = x[i] > m ? x[i] : m;
    accumulator_ = m;
}

void ug_led::led_refresh() {
    if (display() != accumulator_) {
        display_.store(accumulator_, std::memory_order_relaxed);
        request_gui_update();
    }
    if (stop_pending_) {
        timer_running_ = 0;
        set_sleep_routine();
    } else {
        set_block_routine(scan_);
        // display_ keeps the old result while a new period is scanned, so a short flash stays lit
        // until the refresh after next.
        accumulator_ = 0.0f;
        timer_.post(own_clock_ + static_cast<uint32_t>(period_), 0);
    }
    // Tested last, so a stopped input is scanned for one more period and its final state is shown
    // before the next refresh goes to sleep.
    stop_pending_ = get_plug(0)->get_state() != ST_RUN ? 1 : 0;
}

void ug_led::peak_refresh() {
    const float target = peak_meter_target(response_, accumulator_);
    const float shown = display();
    float step = target - shown;
    // Rises are immediate, falls at most 20 per refresh: from 90 toward 40 the meter shows 70, 50,
    // then 40.
    if (step <= kLargestFall) step = kLargestFall;
    if (step != 0.0f) {
        display_.store(shown + step, std::memory_order_relaxed);
        request_gui_update();
    }
    float v = get_plug(0)->get_value();
    if (v != v) v = 0.0f;  // a NaN would keep the timer running for ever
    // The timer ends when three things hold: the period's maximum equals the present value, the
    // reading has arrived, and the input is not running. Otherwise the present value seeds the
    // next maximum.
    if (v != accumulator_ || step != 0.0f || get_plug(0)->get_state() == ST_RUN) {
        timer_.post(own_clock_ + static_cast<uint32_t>(period_), 0);
        accumulator_ = v;
    } else {
        timer_running_ = 0;
    }
}

void ug_led::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    wake();
    // Changes on other pins, and a plain stop of the signal, do no more than wake the module; the
    // refreshes notice the stop themselves.
    if (c->to != get_plug(0) || (state != ST_ONE_OFF && state != ST_RUN)) return;
    set_block_routine(scan_);
    // Posting while a timer is pending would leave two chains of refreshes running. The maximum
    // left from before the pause is dropped here too.
    if (!timer_running_) {
        accumulator_ = 0.0f;
        timer_running_ = 1;
        timer_.post(own_clock_ + static_cast<uint32_t>(period_), 0);
    }
    // Cancels a sleep that the last led_refresh had lined up.
    stop_pending_ = 0;
}
