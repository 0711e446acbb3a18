#pragma once
// "Feedback Delay": two engine objects built from one document. The input
// half owns "Audio In" and copies each block into the output half's
// "Audio Out"; the output half has no real input. The sort order therefore
// sees no cycle through the pair, and a signal crosses it one sub-block
// later, its stream states with it (event 19). "Delay Time Out" reports
// that latency in milliseconds (1 V per ms).
//
// The input half runs after every other unit of the pass, so every module
// that reads "Audio Out" reads the previous sub-block: the latency is one
// sub-block wherever the reader sits in the order.
#include <cstdint>

#include "engine/ug_base.h"
#include "engine/ug_midi_device.h"

// Event of the output half: parm1 is the new stream state of "Audio Out".
constexpr int32_t UET_FEEDBACK_STATE = 19;

class ug_feedback_delay_out;

class ug_feedback_delay : public ug_midi_device {
public:
    enum pin : int { PN_AUDIO_IN = 0, PN_AUDIO_OUT = 1, PN_DELAY_TIME_OUT = 2 };
    // Sort order of the input half: below every ordered unit.
    static constexpr int32_t kInputHalfOrder = -1;

    ug_base* create() override { return new ug_feedback_delay(); }
    // The base clone; when the partner's clone of this voice exists, the
    // two clones become partners.
    ug_base* clone() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    // Voice marks and indexes pass through the pair as through one module.
    void mark_voice_downstream() override;
    void propagate_voice_down(int32_t voice) override;

    void copy_block(int offset, int count);
    void process_static(int offset, int count);

    ug_feedback_delay_out* partner() const { return partner_; }
    void set_partner(ug_feedback_delay_out* p) { partner_ = p; }

private:
    ug_feedback_delay_out* partner_ = nullptr;
    float* in_ = nullptr;
    float* out_ = nullptr;
    float* delay_time_out_ = nullptr;
};

class ug_feedback_delay_out : public ug_base {
public:
    enum pin : int { PN_PLACEHOLDER = 0, PN_AUDIO_OUT = 1, PN_DELAY_TIME_OUT = 2 };

    ug_feedback_delay_out();
    ug_base* create() override { return new ug_feedback_delay_out(); }
    ug_base* clone() override;
    // Event 19 sets the state of "Audio Out" at its time stamp.
    void handle_event(ug_event* e) override;
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void mark_voice_upstream() override;
    void propagate_voice_up(int32_t voice) override;

    // Writes the latency to "Delay Time Out"; never writes "Audio Out".
    void process(int offset, int count);

    ug_feedback_delay* partner() const { return partner_; }
    void set_partner(ug_feedback_delay* p) { partner_ = p; }
    float* audio_out_samples() const { return get_plug(PN_AUDIO_OUT)->get_buffer(); }

private:
    float* out_ = nullptr;
    float* delay_time_out_ = nullptr;
    ug_feedback_delay* partner_ = nullptr;
    int16_t placeholder_ = 0;
};

// Makes the halves partners and sends wires made to the input half's
// "Audio Out" and "Delay Time Out" to the output half's pins of those names.
void link_feedback_delay(ug_feedback_delay* in, ug_feedback_delay_out* out);
