#pragma once
// "Slider": the engine side of a panel slider, knob or button. Its value,
// in volts between "Lo Value" and "Hi Value", comes from the module's
// document for each program (or from a host parameter or a MIDI controller)
// and glides on "Signal Out": a panel move over 1/32 s (4 samples for the
// buttons), a program change at once.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/smart_output.h"
#include "engine/ug_control.h"

class ug_slider : public ug_control {
public:
    enum pin : int {
        PN_SIGNAL_OUT = 6,
        PN_LO_VALUE = 7,
        PN_HI_VALUE = 8,
        PN_APPEARANCE = 9,
        PN_SHOW_READOUT = 10,
        PN_SHOW_TITLE = 11,
    };
    // Appearances whose moves take the short ramp.
    static constexpr int32_t kButtonRamp = 4;

    ug_slider();
    ug_base* create() override { return new ug_slider(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void resume() override;

    void recall_value(int32_t program, bool transmit) override;
    bool set_normalised(float x) override;
    // Any thread: the volts the unit last took, in a text that reads back
    // exactly.
    std::string value_text() override;
    // 0 when "Lo Value" equals "Hi Value"; always within 0..1.
    float get_normalised() override;

    void ramp_routine(int offset, int count);
    // Samples of a user's move at this appearance and rate.
    int32_t ramp_length() const;
    float value() const { return value_; }

private:
    void glide_to(float v, int32_t samples);

    float value_ = 0.0f;  // 1.0 = 10 V
    // value_ in volts as the document holds them, for the GUI thread's
    // refresh: the program's number, or what the document's own range
    // makes of a normalised value.
    std::atomic<double> shown_volts_{0.0};
    float hi_volts_ = 10.0f;
    float lo_volts_ = 0.0f;
    int16_t appearance_ = 1;
    smart_output output_;
};

// A button appearance (4, 5, 6, 8, 9) snaps a value to the nearer range
// end (Hi in the middle); the other appearances keep it.
double slider_snap(int32_t appearance, double lo, double hi, double v);
// The ramp of a user's move: 4 samples for the buttons (appearances 4, 5
// and 6), else the integer rate / 32.
int32_t slider_ramp_length(int32_t appearance, float sample_rate);
