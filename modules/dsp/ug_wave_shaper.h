#pragma once
// "WaveShaper" and "WaveShaper2": a transfer curve that the module's
// document draws, read per sample with linear interpolation. The curve is
// a shared table of 513 points (and a guard) over the input range -5 V to
// +5 V; every voice clone of one module reads its voice-0 unit's table.
#include <cstdint>

#include "engine/ug_control.h"

class LookupTable;

// What the unit asks of its document: the curve of a program into the
// table's 514 entries (-1: the current program).
class wave_shaper_curve_source {
public:
    virtual ~wave_shaper_curve_source() = default;
    virtual void write_curve(float* table, int32_t program) = 0;
};

class ug_wave_shaper : public ug_control {
public:
    enum pin : int {
        PN_SIGNAL_IN = 0,
        PN_SIGNAL_OUT = 1,
        PN_IGNORE_PROGRAM_CHANGE = 2,
    };
    static constexpr int32_t kCurvePoints = 512;  // intervals
    static constexpr int32_t kTableSize = kCurvePoints + 2;

    ug_base* create() override { return new ug_wave_shaper(); }
    // No MIDI pins: the input, the output and "Ignore Program Change".
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    // The document writes the program's curve, then the routine is chosen
    // again.
    void recall_value(int32_t program, bool transmit) override;

    // Gets (or makes) the table "ug_wave_shaper Curve %x" of the document's
    // identity, independent of the sample rate, 514 entries.
    void attach_curve_table(const void* identity);
    const float* curve_data() const { return curve_data_; }

    void stream_routine(int offset, int count);
    void static_routine(int offset, int count);

private:
    void choose_routine();

    LookupTable* curve_table_ = nullptr;
    float* curve_data_ = nullptr;
    float* in_ = nullptr;
    float* out_ = nullptr;
};

// The curve at input x (1.0 = 10 V): x + 0.5 over 512 intervals, clamped in
// floating point to the table (NaN reads entry 0).
float wave_shape(const float* table, float x);
