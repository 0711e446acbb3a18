#pragma once
// "VoiceMonitor": a hidden per-voice module fed by the audio outputs of one
// voice. Once none of them streams for a sub-block and the voice was
// released more than 30 samples ago, it asks the voice's note source to
// suspend the voice, every pass until that happens.
#include <cstdint>

#include "engine/ug_adder.h"

class Voice;

class ug_voice_monitor : public ug_adder {
public:
    ug_voice_monitor();
    ug_base* create() override { return new ug_voice_monitor(); }
    // The clone watches the voice being built (the container's last voice).
    ug_base* clone() override;
    void open() override;
    void handle_event(ug_event* e) override;
    void process_with_events(int n) override;
    void recheck();

    void set_voice(Voice* v) { voice_ = v; }
    Voice* voice() const { return voice_; }
    int32_t activity() const { return activity_; }

private:
    int32_t silence_countdown_ = 0;
    Voice* voice_ = nullptr;
    int32_t activity_ = 2;
};
