#pragma once
// "Sound In" and "Sound Out": the sound-card modules of a stand-alone
// build. Inside the plug-in no sound card is behind them: they declare
// their twelve channels so that patches holding them load and build, and
// produce and consume nothing.
#include "engine/ug_base.h"

class ug_soundcard_in_base : public ug_base {};
class ug_soundcard_out_base : public ug_base {};

class ug_soundcard_in : public ug_soundcard_in_base {
public:
    static constexpr int kChannels = 12;
    ug_base* create() override { return new ug_soundcard_in(); }
    void declare_pins(InterfaceObjectArray& list) override;

private:
    float* out_[kChannels] = {};
};

class ug_soundcard_out : public ug_soundcard_out_base {
public:
    static constexpr int kChannels = 12;
    ug_soundcard_out();
    ug_base* create() override { return new ug_soundcard_out(); }
    void declare_pins(InterfaceObjectArray& list) override;

private:
    float* in_[kChannels] = {};
};
