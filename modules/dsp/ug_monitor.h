#pragma once
// "Monitor": the patch's diagnostic probe. It passes "Signal in" through to
// "Signal Out" unchanged and prints lines on its console: the input's
// stream-state changes ("Print Input Stat Changes"), a value that changes
// although the input claims to be static (at most one line a block), the
// input voltage or the count of denormal samples every "Print Time"
// seconds ("Disp Mode" 2 or 3), and every MIDI message of the chosen
// channel that reaches "MIDI In".
//
// Lines are formatted into a fixed buffer with bounded calls and posted to
// the document's console; nothing is allocated on the audio thread.
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"
#include "engine/unit_timer.h"

class text_console;

class ug_monitor : public ug_base {
public:
    enum disp_mode : int16_t { DISP_FUNC_LIST = 0, DISP_FUNC_CHANGES = 1, DISP_IN_VOLTAGE = 2, DISP_DENORMALS = 3 };
    enum timed_call : int32_t { TC_STATUS = 0, TC_PRINT = 1 };
    enum pin : int {
        PN_MIDI_IN = 0,
        PN_CHANNEL = 1,
        PN_SIGNAL_IN = 2,
        PN_SIGNAL_OUT = 3,
        PN_PRINT_TIME = 4,
        PN_PRINT_CHANGES = 5,
        PN_PRINT_TICKS = 6,
        PN_DISP_MODE = 7,
        PN_USE_TRACE = 8,
    };
    static constexpr int kLineSize = 256;

    ug_base* create() override { return new ug_monitor(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void process_with_events(int n) override;
    void handle_event(ug_event* e) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    void set_console(text_console* console) { console_ = console; }

    void pass_through(int offset, int count);
    void status_refresh();
    void periodic_print();

    int32_t denormal_count() const { return denormal_count_; }
    int32_t print_period() const { return print_period_; }
    int32_t status_period() const { return status_period_; }

private:
    void post(const char* line);
    void print_midi(uint32_t word);

    text_console* console_ = nullptr;
    int16_t channel_ = -1;
    midi_input midi_in_;
    int16_t disp_mode_ = DISP_FUNC_LIST;
    int32_t input_state_ = ST_STOP;
    float* in_ = nullptr;
    float* out_ = nullptr;
    int32_t denormal_count_ = 0;
    int32_t printed_count_ = -1;
    uint8_t print_changes_ = 0;
    uint8_t print_ticks_ = 0;
    uint8_t use_trace_ = 0;
    int32_t print_period_ = 0;
    double print_time_ = 0.0;
    int32_t shown_state_ = ST_STOP;
    int32_t status_period_ = 1;
    float printed_volts_ = 0.0f;
    float last_value_ = 0.0f;
    int32_t last_state_ = ST_STOP;
    bool error_posted_ = false;  // this block has its status-error line
    unit_timer timer_{this};
};

// The line "Monitor" prints for one MIDI word, without the line feed; ""
// for words it does not print. `channel` -1 prints every channel.
// Writes at most `size` bytes into `line`.
void monitor_midi_text(uint32_t word, int16_t channel, char* line, int size);
