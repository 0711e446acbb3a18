/*
 * Shared switching between streaming and stopping, plus one small kernel per module. A state
 * change wakes the module, passes the same state on to the output and selects process_block, or
 * process_static when the input is not running. process_static runs the same virtual kernel until
 * its countdown ends, so a subclass supplies nothing but the sample function.
 */
#include "modules/dsp/ug_generic_1_1.h"

#include <cmath>
#include <cstring>

#include "document/pin_types.h"

void ug_generic_1_1::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", IO_INPUT_MARK, "", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, "", &out_));
}

void ug_generic_1_1::open() {
    set_block_routine(&ug_generic_1_1::process_block);
    ug_base::open();
}

void ug_generic_1_1::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    wake();
    // Plug 1 is "Signal Out", by the order in declare_pins.
    get_plug(1)->set_pin_state(time, state);
    if (state == ST_RUN) {
        set_block_routine(&ug_generic_1_1::process_block);
    } else {
        reset_static_countdown();
        set_block_routine(&ug_generic_1_1::process_static);
    }
}

void ug_generic_1_1::process_static(int offset, int count) {
    process_block(offset, count);
    // Counts samples, not blocks, and may pass 0: 96 left with blocks of 64 gives 32, then -32,
    // and sleep.
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

namespace {
// Copying the bits respects the aliasing rules, and integer tests still recognise a subnormal when
// the processor is set to treat it as zero.
uint32_t bits_of(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

float float_of(uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

constexpr uint32_t kExponentBits = 0x7F800000u;
constexpr uint32_t kFractionBits = 0x007FFFFFu;
}  // namespace

void ug_inverter::process_block(int offset, int count) {
    const float* in = in_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = -in[i];
}

void ug_rectifier::process_block(int offset, int count) {
    const float* in = in_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) out[i] = std::fabs(in[i]);
}

void ug_math_ceil::process_block(int offset, int count) {
    const float* in = in_ + offset;
    float* out = out_ + offset;
    // One volt is 0.1 in signal units: 0.234 becomes 2.34, then 3, then 0.3.
    for (int i = 0; i < count; ++i) out[i] = std::ceil(10.0f * in[i]) * 0.1f;
}

void ug_math_floor::process_block(int offset, int count) {
    const float* in = in_ + offset;
    float* out = out_ + offset;
    // Rounds toward minus infinity, not toward zero: -0.234 gives -0.3.
    for (int i = 0; i < count; ++i) out[i] = std::floor(10.0f * in[i]) * 0.1f;
}

void ug_denormal_detect::process_block(int offset, int count) {
    const float* in = in_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        const uint32_t b = bits_of(in[i]);
        // A zero has an empty fraction as well, so it is not reported.
        out[i] = (b & kExponentBits) == 0 && (b & kFractionBits) != 0 ? 5.0f : 0.0f;
    }
}

void ug_denormal_stop::process_block(int offset, int count) {
    const float* in = in_ + offset;
    float* out = out_ + offset;
    for (int i = 0; i < count; ++i) {
        const uint32_t b = bits_of(in[i]);
        out[i] = float_of((b & kExponentBits) == 0 ? 0u : b);
    }
}
