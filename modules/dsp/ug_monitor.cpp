/*
 * Copies a signal through while watching it, and turns what it sees into console lines. Each
 * processing call first takes in pending MIDI, then lets the base class run events and the block
 * routine, so MIDI words and timer events arrive in handle_event while samples go through
 * pass_through. Two timers started in open keep themselves going by posting their next event from
 * their own handler. State changes reach on_plug_state_change, which refreshes the last value and
 * state that pass_through checks samples against.
 */
#include "modules/dsp/ug_monitor.h"

#include <cstdio>

#include "common/conversions.h"
#include "document/pin_types.h"
#include "engine/text_console.h"
#include "engine/controller_names.h"

namespace {
// "All" carries the explicit value -1, which is also the pin's default and the value that switches
// the channel filter off in monitor_midi_text.
constexpr const char* kChannelList = "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";
}  // namespace

// The status byte is the lowest byte of the word, followed by the two data bytes. The line is
// emptied first, so a word dropped by the channel filter leaves "" and the caller can tell that
// there is nothing to print.
void monitor_midi_text(uint32_t word, int16_t channel, char* line, int size) {
    line[0] = '\0';
    const uint32_t status = word & 0xFFu;
    const int d1 = static_cast<int>((word >> 8) & 0xFFu);
    const int d2 = static_cast<int>((word >> 16) & 0xFFu);
    if (channel != -1 && static_cast<int>(status & 0x0Fu) != channel) return;
    uint32_t kind = status & 0xF0u;
    // MIDI treats a Note On with velocity 0 as a Note Off. The word 0x003C90 has status 0x90, d1
    // 60 and d2 0, so it prints as "Note Off ( 60,  0)".
    if (kind == 0x90u && d2 == 0) kind = 0x80u;
    const size_t n = static_cast<size_t>(size);
    switch (kind) {
        case 0x00u: std::snprintf(line, n, "Zeros bytes!\n"); break;
        case 0x80u: std::snprintf(line, n, "Note Off (%3d,%3d)\n", d1, d2); break;
        case 0x90u: std::snprintf(line, n, "Note On  (%3d,%3d)\n", d1, d2); break;
        case 0xA0u: std::snprintf(line, n, "Patern (%d)\n", d1); break;
        // The name's temporary lives until the call ends, so its c_str() stays valid here; %.20s
        // cuts a longer name.
        case 0xB0u: std::snprintf(line, n, "Control (%.20s 0x%02x )\n", controller_name(d1).c_str(), d2); break;
        case 0xC0u: std::snprintf(line, n, "Prg change (%3d)\n", d1); break;
        case 0xD0u: std::snprintf(line, n, "Channel Pressure (%3d)\n", d1); break;
        case 0xE0u: std::snprintf(line, n, "Bender (%3d)\n", d1); break;
        default: std::snprintf(line, n, "Byte = %02x %02x %02x\n", static_cast<unsigned>(kind), d1, d2); break;
    }
}

// The order of these calls must match the pin enum, because get_plug looks plugs up by those
// numbers. Signal pins pass the address of their buffer pointer last, value pins the address of
// their member first.
void ug_monitor::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "", "", 0, "MIDI Input Plug"));
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "-1", kChannelList, 0x3, "MIDI Channel"));
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL,
                                       "Signal to Monitor, passed direct through to Output", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&print_time_, "Print Time", DR_PARAMETER, DT_DOUBLE, "0", "", 0,
                                       "Time in seconds between debug window printouts. (0 for none"));
    pin_list_add(list, InterfaceObject(&print_changes_, "Print Input Stat Changes", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Print changes in input status to debug window"));
    pin_list_add(list, InterfaceObject(&print_ticks_, "Print 'tick' processing", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Prints debug info for every processed sample (passthru routine)"));
    pin_list_add(list, InterfaceObject(&disp_mode_, "Disp Mode", DR_IN, DT_ENUM, "0",
                                       "Func List, Func Changes, In Voltage, Denormal Count", 0, ""));
    pin_list_add(list, InterfaceObject(&use_trace_, "Use Trace Window", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Sends the printouts to the debugger's trace window"));
}

void ug_monitor::post(const char* line) {
    if (!console_) return;
    console_->tty_post_line(line);
    request_gui_update();
}

void ug_monitor::open() {
    ug_base::open();
    build_controller_names();
    set_block_routine(&ug_monitor::pass_through);
    const int32_t rate = static_cast<int32_t>(sample_rate());
    // A tenth of a second, 4410 samples at 44100 Hz. The floor of 1 keeps the timer moving forward
    // at rates below 10.
    status_period_ = rate / 10 > 0 ? rate / 10 : 1;
    // Truncated; more than 2^30 samples (hours) counts as no print.
    const double p = static_cast<double>(sample_rate()) * print_time_;
    // Half a second at 44100 Hz gives 22050. Zero, negative and NaN times fail the first test and
    // give 0, and then the print timer is never started.
    print_period_ = p >= 1.0 && p < 1073741824.0 ? static_cast<int32_t>(p) : 0;
    if (print_period_ > 0)
        timer_.post(own_clock_ + static_cast<uint32_t>(print_period_), TC_PRINT);
    timer_.post(own_clock_ + static_cast<uint32_t>(status_period_), TC_STATUS);
    post("Open");
}

void ug_monitor::process_with_events(int n) {
    drain_midi_input(midi_in_, channel_, 0);
    // Cleared before the block routine runs, which limits pass_through to one error line for each
    // processing call.
    error_posted_ = false;
    ug_base::process_with_events(n);
}

void ug_monitor::handle_event(ug_event* e) {
    // parm1 holds the MIDI word for a MIDI event but the timer's id for a timer event, so the type
    // has to be tested before it is read.
    if (e->event_type == UET_MIDI)
        print_midi(static_cast<uint32_t>(e->parm1));
    else if (unit_timer::is_timer_event(*e))
        e->parm1 == TC_PRINT ? periodic_print() : status_refresh();
    else
        ug_base::handle_event(e);
}

void ug_monitor::print_midi(uint32_t word) {
    char line[kLineSize];
    monitor_midi_text(word, channel_, line, kLineSize);
    if (line[0] != '\0') post(line);
}

void ug_monitor::pass_through(int offset, int count) {
    const float* x = in_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        const float v = x[i];
        if (is_denormal(v)) ++denormal_count_;
        // An announced change has already put its new value in last_value_, so only an unannounced
        // one differs here. Values are scaled by 10 for volts: 0.5 prints as 5.00 V. A NaN differs
        // even from itself and is reported too.
        if (last_state_ < ST_RUN && v != last_value_ && !error_posted_) {
            char line[kLineSize];
            std::snprintf(line, sizeof line, "Inp Status ERR. Input %.2f V ->  %.2f V", last_value_ * 10.0,
                          v * 10.0);
            post(line);
            error_posted_ = true;
        }
        last_value_ = v;
        out[i] = v;
    }
}

void ug_monitor::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    UPlug* in = get_plug(PN_SIGNAL_IN);
    if (c->to != in) return;
    last_state_ = state;
    last_value_ = in->get_value();
    if (print_changes_) {
        const uint32_t t = own_clock_;
        const auto r = static_cast<uint32_t>(sample_rate());
        const uint32_t seconds = r > 0 ? t / r : 0;
        // At 44100 Hz a clock of 66150 gives 1 second and 22050 samples within it, printed as "
        // 1.500 sec (22050 samps)".
        const uint32_t within = r > 0 ? t % r : t;
        const auto ms = static_cast<uint32_t>(static_cast<double>(within) * 1000.0 / sample_rate());
        char line[kLineSize];
        std::snprintf(line, sizeof line, "%3u.%03u sec (%05u samps) ", seconds, ms, within);
        post(line);
        std::snprintf(line, sizeof line, "Inp Status %s.   %.2f V", GetStatString(state), last_value_ * 10.0);
        post(line);
        input_state_ = state;
        request_gui_update();
    }
    // Done whether or not printing is on, since the output carries the same samples and must
    // announce the same state.
    get_plug(PN_SIGNAL_OUT)->set_pin_state(own_clock_, state);
}

void ug_monitor::status_refresh() {
    if (input_state_ != shown_state_) {
        request_gui_update();
        shown_state_ = input_state_;
        // A one-off state is momentary, so it falls back to stopped after being shown. The next
        // tick then sees a difference once more and refreshes the display again.
        if (input_state_ == ST_ONE_OFF) input_state_ = ST_STOP;
    }
    timer_.post(own_clock_ + static_cast<uint32_t>(status_period_), TC_STATUS);
}

void ug_monitor::periodic_print() {
    char line[kLineSize];
    // Both modes print only on a change. printed_volts_ starts at 0, so an input resting at 0 V
    // prints nothing, while printed_count_ starts at -1, so the first count is printed even when
    // it is 0.
    if (disp_mode_ == DISP_IN_VOLTAGE) {
        const float v = get_plug(PN_SIGNAL_IN)->get_value();
        if (v != printed_volts_) {
            printed_volts_ = v;
            std::snprintf(line, sizeof line, "%f Volts\n", v * 10.0);
            post(line);
        }
    } else if (disp_mode_ == DISP_DENORMALS) {
        if (denormal_count_ != printed_count_) {
            printed_count_ = denormal_count_;
            std::snprintf(line, sizeof line, "%d Denormals\n", denormal_count_);
            post(line);
        }
    }
    // Posted in the other display modes too, so a later mode change finds the timer still running.
    timer_.post(own_clock_ + static_cast<uint32_t>(print_period_), TC_PRINT);
}
