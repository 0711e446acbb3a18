#include "engine/ug_param_float_out.h"

#include <cmath>

#include "document/pin_types.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kDenormal = 1e-18f;

float follow(float level, float target, float attack, float release) {
    const float k = level < target ? attack : release;
    return (target + (level - target) * k + kDenormal) - kDenormal;
}

}  // namespace

ug_param_float_out::ug_param_float_out() { set_flag(UGF_DISPLAY | UGF_VOICE_STOP); }

void ug_param_float_out::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL,
                                       "Input signal", &input_));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI In", DR_IN, DT_MIDI, "0", "", IO_HIDDEN, ""));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI Out", DR_OUT, DT_MIDI, "", "", IO_HIDDEN, ""));
    pin_list_add(list, InterfaceObject(&response_, "Response", DR_PARAMETER, DT_ENUM, "0",
                                       "VU,PPM,Peak,HeadRoom, Fast DC", 0, ""));
    pin_list_add(list, InterfaceObject(&update_rate_, "Update Rate", DR_PARAMETER, DT_ENUM, "5",
                                       "1 Hz=1,5 Hz=5,10 Hz=10,20 Hz=20,40 Hz=40", 0, ""));
}

void ug_param_float_out::open() {
    ug_base::open();
    set_response();
    set_period();
    reading_.store(-1000.0f, std::memory_order_relaxed);
    schedule_callback(0, &ug_param_float_out::reading_routine);
    reading_scheduled_ = true;
    mean_square_coefficient_ = static_cast<float>(std::exp(-2.0 * kPi * 100.0 / sample_rate()));
}

void ug_param_float_out::set_period() {
    period_ = static_cast<int32_t>(sample_rate() / (static_cast<double>(update_rate_) + 0.03));
    if (period_ < 1) period_ = 1;
}

void ug_param_float_out::set_response() {
    const double rate = sample_rate();
    attack_ = 0.0f;
    release_ = static_cast<float>(std::exp(-1.0 / (0.03 * rate)));
    analysis_routine_ = static_cast<block_routine>(&ug_param_float_out::mean_square_routine);
    switch (response_) {
        case R_VU:
            attack_ = release_ = static_cast<float>(std::exp(-1.0 / (0.1 * rate)));
            break;
        case R_PPM:
            attack_ = static_cast<float>(std::exp(-1.0 / (0.017 * rate)));
            release_ = static_cast<float>(std::exp(-1.0 / (0.65 * rate)));
            break;
        case R_PEAK:
        case R_HEADROOM: analysis_routine_ = static_cast<block_routine>(&ug_param_float_out::peak_routine); break;
        case R_FAST_DC: analysis_routine_ = &ug_base::no_op_routine; break;
        default: break;
    }
    set_block_routine(analysis_routine_);
}

void ug_param_float_out::on_plug_state_change(uint32_t, connector* c, int32_t state) {
    wake();
    const UPlug* changed = c->to;
    if (changed == get_plug(PN_RESPONSE)) {
        set_response();
    } else if (changed == get_plug(PN_UPDATE_RATE)) {
        set_period();
    } else if (changed == get_plug(PN_SIGNAL_IN) && (state == ST_ONE_OFF || state == ST_RUN)) {
        set_block_routine(analysis_routine_);
        if (!reading_scheduled_) {
            schedule_callback(own_clock_ + static_cast<uint32_t>(period_), &ug_param_float_out::reading_routine);
            reading_scheduled_ = true;
        }
    }
    input_stopped_ = false;
}

void ug_param_float_out::mean_square_routine(int offset, int count) {
    const float* x = input_ + offset;
    const float k = mean_square_coefficient_;
    float ms = mean_square_;
    float level = level_;
    for (int i = 0; i < count; ++i) {
        const float q = x[i] * x[i];
        ms = (q + k * (ms - q) + kDenormal) - kDenormal;
        level = follow(level, std::sqrt(ms), attack_, release_);
    }
    mean_square_ = ms;
    level_ = level;
}

void ug_param_float_out::peak_routine(int offset, int count) {
    const float* x = input_ + offset;
    float level = level_;
    for (int i = 0; i < count; ++i) level = follow(level, std::fabs(x[i]), attack_, release_);
    level_ = level;
}

void ug_param_float_out::reading_routine() {
    const UPlug* in = get_plug(PN_SIGNAL_IN);
    float r = level_;
    if (response_ == R_HEADROOM) r = 1.0f - level_;
    if (response_ == R_FAST_DC) r = in->get_value();
    if (r != reading()) {
        reading_.store(r, std::memory_order_relaxed);
        request_gui_update();
    }
    if (input_stopped_) {
        reading_scheduled_ = false;
        set_sleep_routine();
    } else {
        set_block_routine(analysis_routine_);
        schedule_callback(own_clock_ + static_cast<uint32_t>(period_), &ug_param_float_out::reading_routine);
    }
    if (in->get_state() != ST_RUN) input_stopped_ = true;
}
