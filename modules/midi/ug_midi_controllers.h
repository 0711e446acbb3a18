#pragma once
// "Controllers": channel pressure, pitch bend and four chosen MIDI
// controllers as voltages. A controller below 32 is read with 14 bits, its
// partner 32 higher giving the low seven; every change glides over 1/60 s.
#include <cstdint>

#include "engine/smart_output.h"
#include "engine/ug_midi_device.h"

class ug_midi_controllers : public ug_midi_device {
public:
    static constexpr int kTypes = 4;
    static constexpr int kOutputs = 2 + kTypes;
    enum pin : int {
        PN_MIDI_IN = 0,
        PN_CHANNEL = 1,
        PN_TYPE = 2,          // 2 to 5
        PN_AFTERTOUCH = 6,
        PN_BENDER = 7,
        PN_CONTROLLER = 8,    // 8 to 11
    };

    ug_midi_controllers();
    ug_base* create() override { return new ug_midi_controllers(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void resume() override;
    void on_midi_data(uint32_t time, uint32_t word) override;

    int16_t value(int k) const { return values_[k]; }

private:
    enum output : int { OUT_AFTERTOUCH = 0, OUT_BENDER = 1, OUT_CONTROLLER = 2 };
    void set_output(uint32_t time, int index, float v);
    void render_outputs(int offset, int count);

    int16_t types_[kTypes] = {1, 2, 3, 4};
    int16_t values_[kTypes] = {};
    smart_output outputs_[kOutputs];
};
