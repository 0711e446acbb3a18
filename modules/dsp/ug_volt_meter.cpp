/*
 * Averages an input stream block by block and publishes the mean at timed intervals. The block
 * routine feeds fold(), which updates average_, while a timer event calls refresh(), which copies
 * average_ to display_ and posts the next event. refresh() ends this cycle once the input is idle
 * and the mean stands still; on_plug_state_change() starts it again, and timer_running_ keeps it
 * from posting a second chain of timer events beside a live one.
 */
#include "modules/dsp/ug_volt_meter.h"

#include "document/pin_types.h"

ug_volt_meter::ug_volt_meter() { set_flag(UGF_DISPLAY | UGF_VOICE_STOP); }

// Signal in and Mode are fetched elsewhere as plugs 0 and 1, so they must stay first and in this
// order.
void ug_volt_meter::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL,
                                       "Input signal", &in_));
    pin_list_add(list, InterfaceObject(&mode_, "Mode", DR_PARAMETER, DT_ENUM, "0", "DC,AC RMS", 0,
                                       "Choose between DC Average Voltage, or AC RMS Voltage Readout"));
    pin_list_add(list, InterfaceObject(&rate_, "Update Rate", DR_PARAMETER, DT_ENUM, "0", "Regular=2, Fast=5", 0,
                                       "Chooses how often the display is updated"));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI In", DR_IN, DT_MIDI, "0", "", IO_HIDDEN, ""));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI Out", DR_OUT, DT_MIDI, "", "", IO_HIDDEN, ""));
}

void ug_volt_meter::handle_event(ug_event* e) {
    if (unit_timer::is_timer_event(*e))
        refresh();
    else
        ug_base::handle_event(e);
}

// Only stores the routine; the caller must still pass accumulate_ to set_block_routine().
void ug_volt_meter::pick_accumulate() {
    accumulate_ = mode_ == MODE_AC_RMS ? static_cast<block_routine>(&ug_volt_meter::accumulate_ac)
                                       : static_cast<block_routine>(&ug_volt_meter::accumulate_dc);
}

int32_t ug_volt_meter::refresh_period() {
    // "Regular" (0 or any rate that is not positive) is twice a second; a
    // period is at least one sample.
    if (rate_ <= 0) rate_ = 2;
    // At 44100 samples a second, rate 2 gives 22050 and rate 5 gives 8820.
    const int32_t p = static_cast<int32_t>(sample_rate()) / rate_;
    return p > 0 ? p : 1;
}

void ug_volt_meter::open() {
    ug_base::open();
    pick_accumulate();
    set_block_routine(accumulate_);
    display_.store(-1.0f, std::memory_order_relaxed);
    stop_pending_ = 0;
    timer_.post(0, 0);
    timer_running_ = 1;
}

// A block counts by its length: from a mean of 0, a steady 1.0 in blocks of 100 gives 0.1, then
// (100 + 900 * 0.1) * 0.001 = 0.19.
void ug_volt_meter::fold(float sum, int count) {
    // A leaky mean over about 1000 samples; a block of 1000 samples or more
    // (host blocks that the grid cannot divide) replaces it by its own mean.
    if (count < 1000)
        average_ = (sum + static_cast<float>(1000 - count) * average_) * 0.001f;
    else
        average_ = sum / static_cast<float>(count);
    if (average_ != average_) average_ = 0.0f;  // a NaN sample would stay in the mean for ever
}

void ug_volt_meter::accumulate_dc(int offset, int count) {
    const float* x = in_ + offset;
    float s = 0.0f;
    for (int i = 0; i < count; ++i) s += x[i];
    fold(s, count);
}

void ug_volt_meter::accumulate_ac(int offset, int count) {
    const float* x = in_ + offset;
    float s = 0.0f;
    for (int i = 0; i < count; ++i) s += x[i] * x[i];
    fold(s, count);
}

void ug_volt_meter::refresh() {
    const int32_t period = refresh_period();
    const bool changed = display() != average_;
    if (changed) {
        display_.store(average_, std::memory_order_relaxed);
        request_gui_update();
    }
    // Stopping takes at least two refreshes: one finds the input no longer streaming and sets
    // stop_pending_, a later one finds the mean equal to the displayed value. Until then the
    // routine keeps running, so that the mean can settle on the static level.
    if (stop_pending_ && !changed) {
        timer_running_ = 0;
        set_sleep_routine();
    } else {
        set_block_routine(accumulate_);
        timer_.post(own_clock_ + static_cast<uint32_t>(period), 0);
    }
    stop_pending_ = get_plug(0)->get_state() != ST_RUN ? 1 : 0;
}

void ug_volt_meter::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    wake();
    const bool mode_changed = c->to == get_plug(1);
    if (mode_changed) pick_accumulate();
    if (!mode_changed && state != ST_ONE_OFF && state != ST_RUN) return;
    set_block_routine(accumulate_);
    if (!timer_running_) {
        timer_running_ = 1;
        timer_.post(own_clock_ + static_cast<uint32_t>(refresh_period()), 0);
    }
    stop_pending_ = 0;
}
