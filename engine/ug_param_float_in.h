#pragma once
// "Patch Parameter - Voltage": a per-program value of its document, which
// host automation and MIDI controllers set too, as a smoothed control
// voltage on "Signal Out". Normalised values map onto the document's "Lo
// Value".."Hi Value" range, which the document hands over at the engine
// build and whenever it changes.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/parameter_unit_faces.h"
#include "engine/smart_output.h"
#include "engine/ug_control.h"

class ug_param_float_in : public ug_control, public range_unit_face {
public:
    enum pin : int {
        PN_SIGNAL_OUT = 0,
        PN_MIDI_IN = 1,
        PN_MIDI_OUT = 2,
    };

    ug_param_float_in();
    ug_base* create() override { return new ug_param_float_in(); }
    // Only its three pins: no controller, program-change or NRPN pin.
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void resume() override;

    void recall_value(int32_t program, bool transmit) override;
    bool set_normalised(float x) override;
    // Any thread: the volts the unit last took, in a text that reads back
    // exactly.
    std::string value_text() override;
    // 0 for equal bounds; always within 0..1.
    float get_normalised() override;

    // Volts; from the GUI thread, read by the audio thread's next
    // normalised value.
    void set_value_range(double lo, double hi) override;
    float value() const { return value_; }
    void output_routine(int offset, int count);

private:
    void glide_to(float v, int32_t samples);

    float value_ = 0.0f;  // 1.0 = 10 V
    // value_ in volts as the document holds them, for the GUI thread's
    // refresh.
    std::atomic<double> shown_volts_{0.0};
    std::atomic<float> maximum_{10.0f};
    std::atomic<float> minimum_{0.0f};
    smart_output output_;
};
