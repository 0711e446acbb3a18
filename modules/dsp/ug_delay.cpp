#include "modules/dsp/ug_delay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "document/pin_types.h"
#include "document/s_variable.h"
#include "engine/engine_application.h"
#include "engine/kv_audio_master.h"

void ug_delay::declare_delay_pins(InterfaceObjectArray& list, const char* mod_default, const char* mod_range,
                                  const char* mod_help, const char* time_default) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal In", DR_IN, DT_FSAMPLE, "", "", IO_VOICE_NEUTRAL, "", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Modulation", DR_IN, DT_FSAMPLE, mod_default, mod_range, IO_INPUT_MARK,
                                       mod_help, &modulation_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&delay_time_, "Delay Time (secs)", DR_PARAMETER, DT_FLOAT, time_default, "", 0,
                                       "Max delay time in Seconds. Limited to maximum 10s."));
    pin_list_add(list, InterfaceObject(&interpolate_, "Interpolate Output", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Provides smoother modulation of delay time, but increases CPU load"));
    pin_list_add(list, InterfaceObject(nullptr, "Feedback", DR_IN, DT_FSAMPLE, "0", "10,0,10,0", IO_INPUT_MARK, "",
                                       &feedback_samples_));
}

ug_delay::ug_delay() { set_block_routine(&ug_delay::process<false, false, false>); }

ug_delay2::ug_delay2() { base_offset_ = 1.0f; }

void ug_delay::declare_pins(InterfaceObjectArray& list) {
    declare_delay_pins(list, "5", "5,-5,5,-5", "Varies the delay time dynamically ( -5V to +5V )", "0.25");
}

void ug_delay2::declare_pins(InterfaceObjectArray& list) {
    declare_delay_pins(list, "10", "10,0,10,0", "Varies the delay time dynamically ( 0 to 10V )", "1.0");
}

void ug_delay::open() {
    ug_base::open();
    get_plug(PN_SIGNAL_OUT)->set_pin_state(own_clock_, ST_RUN);
    if (!line_) {
        const bool wired = get_plug(PN_DELAY_TIME)->has_real_source();
        engine_application* app = master() ? master()->application() : nullptr;
        line_ = delay_line::make(wired ? line_length(kMaxSeconds) : line_length(delay_time_), app);
        if (!line_) throw std::bad_alloc();
        made_size_ = line_->size();
        allocate_buffer();
    }
}

int32_t ug_delay::line_length(float seconds) const {
    float t = seconds;
    if (!(t > 0.0f)) t = 0.0f;  // NaN too
    if (t > kMaxSeconds) t = kMaxSeconds;
    const double fs = static_cast<double>(sample_rate());
    // The longest line, 10 x fs truncated, within a signed 32-bit count.
    double most = std::trunc(fs) * static_cast<double>(kMaxSeconds);
    if (!(most >= 1.0)) most = 1.0;
    if (most > static_cast<double>(INT32_MAX)) most = static_cast<double>(INT32_MAX);
    double want = fs * static_cast<double>(t);
    if (!(want >= 1.0)) want = 1.0;
    if (want > most) want = most;
    return static_cast<int32_t>(want);
}

void ug_delay::prepare_value_text(const UPlug& pin, const std::string& text) {
    if (plug_count() <= PN_DELAY_TIME || &pin != get_plug(PN_DELAY_TIME)) return;
    auto* first = dynamic_cast<ug_delay*>(get_original());
    // Before opening the unit makes its own line; a wired time keeps the
    // largest one.
    if (!first || first->made_size_ == 0 || first->get_plug(PN_DELAY_TIME)->has_real_source()) return;
    float seconds = 0.0f;
    set_value_from_text_typed(&seconds, DT_FLOAT, text);
    const int32_t n = line_length(seconds);
    engine_application* app = master() ? master()->application() : nullptr;
    int32_t shortest = n;
    for (ug_base* u = first; u; u = u->next_clone()) {
        auto* d = static_cast<ug_delay*>(u);
        if (d->made_size_ == 0 || n <= d->made_size_) continue;
        d->handover_.free_given_back();
        if (std::unique_ptr<delay_line> line = delay_line::make(n, app)) {
            d->handover_.offer(std::move(line));
            d->made_size_ = n;
        } else {
            shortest = std::min(shortest, d->made_size_);
        }
    }
    if (shortest == n || first->told_short_) return;
    first->told_short_ = true;
    const double fs = static_cast<double>(sample_rate());
    char text_out[160];
    std::snprintf(text_out, sizeof text_out, "Not enough memory for a delay of %.6g s; it delays %.6g s at most.",
                  static_cast<double>(n) / fs, static_cast<double>(shortest) / fs);
    first->report_error(text_out);
}

void ug_delay::allocate_buffer() {
    const int32_t wanted = line_length(delay_time_);
    const int32_t have = line_ ? line_->size() : 0;
    // An offer is the longest line made for the unit: taken whether the time
    // needs it or not, so that the unit holds one line. A line not played
    // yet is all 0.
    bool fresh = false;
    if (delay_line* offered = handover_.take_offer()) {
        if (offered->size() > have) {
            give_back(line_.release());
            line_.reset(offered);
            fresh = true;
        } else {
            give_back(offered);
        }
    }
    write_index_ = 0;
    if (!line_) {
        length_ = 1;
        return;
    }
    length_ = std::min(wanted, line_->size());
    // A line played before is cleared as it is written again, not all at
    // once on the audio thread.
    filling_ = !fresh;
}

void ug_delay::give_back(delay_line* line) {
    if (!line) return;
    handover_.give_back(line);
    auto* first = static_cast<ug_delay*>(get_original());
    engine_application* app = master() ? master()->application() : nullptr;
    if (app && !first->collector_.posted.exchange(true)) app->post_gui_refresh(&first->collector_);
}

void ug_delay::line_collector::Refresh() {
    posted.store(false);
    for (ug_base* u = &owner_; u; u = u->next_clone()) static_cast<ug_delay*>(u)->handover_.free_given_back();
}

void ug_delay::set_read_offset(float m) {
    if (std::isnan(m)) m = 0.0f;
    const double t = (static_cast<double>(base_offset_) - static_cast<double>(m)) * static_cast<double>(length_);
    // A clamped offset reads exactly there: no fraction, no extrapolation.
    if (!(t >= 1.0)) {
        read_offset_ = 1;
        fraction_ = 0.0f;
    } else if (t >= static_cast<double>(length_)) {
        read_offset_ = length_;
        fraction_ = 0.0f;
    } else {
        read_offset_ = static_cast<int32_t>(t);
        fraction_ = static_cast<float>(t - static_cast<double>(read_offset_));
    }
}

ug_delay::block_routine ug_delay::chosen_routine() const {
    static const block_routine routines[2][2][2] = {
        {{static_cast<block_routine>(&ug_delay::process<false, false, false>),
          static_cast<block_routine>(&ug_delay::process<false, false, true>)},
         {static_cast<block_routine>(&ug_delay::process<false, true, false>),
          static_cast<block_routine>(&ug_delay::process<false, true, true>)}},
        {{static_cast<block_routine>(&ug_delay::process<true, false, false>),
          static_cast<block_routine>(&ug_delay::process<true, false, true>)},
         {static_cast<block_routine>(&ug_delay::process<true, true, false>),
          static_cast<block_routine>(&ug_delay::process<true, true, true>)}},
    };
    const bool mod = get_plug(PN_MODULATION)->get_state() == ST_RUN;
    const bool fb = get_plug(PN_FEEDBACK)->get_state() == ST_RUN;
    return routines[interpolate_ ? 1 : 0][mod ? 1 : 0][fb ? 1 : 0];
}

void ug_delay::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* pin = c->to;
    if (pin == get_plug(PN_DELAY_TIME)) {
        allocate_buffer();
        set_read_offset(get_plug(PN_MODULATION)->get_value());
        return;
    }
    if (pin == get_plug(PN_FEEDBACK)) feedback_ = get_plug(PN_FEEDBACK)->get_value();
    if (pin == get_plug(PN_MODULATION)) set_read_offset(get_plug(PN_MODULATION)->get_value());
    const block_routine r = chosen_routine();
    set_block_routine(r);
    UPlug* in = get_plug(PN_SIGNAL_IN);
    if (pin == in) {
        static_countdown_ = length_;
        get_plug(PN_SIGNAL_OUT)->set_pin_state(time, ST_RUN);
    }
    if (in->get_state() != ST_RUN) {
        inner_ = r;
        set_block_routine(&ug_delay::process_silence_countdown);
    }
}

template <bool Interpolate, bool ModulationStreams, bool FeedbackStreams>
void ug_delay::process(int offset, int count) {
    if (filling_)
        run_line<Interpolate, ModulationStreams, FeedbackStreams, true>(offset, count);
    else
        run_line<Interpolate, ModulationStreams, FeedbackStreams, false>(offset, count);
}

template <bool Interpolate, bool ModulationStreams, bool FeedbackStreams, bool Filling>
void ug_delay::run_line(int offset, int count) {
    const float* in = in_ + offset;
    [[maybe_unused]] const float* mod = modulation_ + offset;
    const float* fb = feedback_samples_ + offset;
    float* out = out_ + offset;
    float* line = line_->samples();
    const int32_t length = length_;
    const float feedback = feedback_;
    int32_t w = write_index_;
    float last = last_output_;
    int32_t n = read_offset_;
    [[maybe_unused]] float f = fraction_;
    // Filling: only the samples up to the write index have been written
    // since the line was cleared; the rest read as 0.
    [[maybe_unused]] bool filling = Filling;
    for (int i = 0; i < count; ++i) {
        if constexpr (ModulationStreams) {
            set_read_offset(mod[i]);
            n = read_offset_;
            f = fraction_;
        }
        const float g = FeedbackStreams ? fb[i] : feedback;
        line[w] = in[i] + g * last;
        int32_t r = w + n;
        if (r >= length) r -= length;
        float y;
        if constexpr (Filling)
            y = !filling || r <= w ? line[r] : 0.0f;
        else
            y = line[r];
        if constexpr (Interpolate) {
            int32_t r1 = r + 1;
            if (r1 >= length) r1 -= length;
            float y1;
            if constexpr (Filling)
                y1 = !filling || r1 <= w ? line[r1] : 0.0f;
            else
                y1 = line[r1];
            y = (1.0f - f) * y + f * y1;
        }
        y = (y + 1e-18f) - 1e-18f;
        out[i] = y;
        last = y;
        if (++w >= length) {
            w = 0;
            if constexpr (Filling) filling = false;
        }
    }
    write_index_ = w;
    last_output_ = last;
    if constexpr (Filling) filling_ = filling;
}

void ug_delay::process_silence_countdown(int offset, int count) {
    (this->*inner_)(offset, count);
    const float* out = out_ + offset;
    bool silent = true;
    for (int i = 0; i < count; ++i) silent = silent && out[i] == 0.0f;
    if (!silent) {
        static_countdown_ = length_;
        return;
    }
    static_countdown_ -= count;
    if (static_countdown_ <= 0) {
        set_sleep_routine();
        get_plug(PN_SIGNAL_OUT)->set_pin_state(own_clock_ + static_cast<uint32_t>(count), ST_ONE_OFF);
    }
}
