#pragma once
// "VST Output": writes or adds the graph's results into the host's output
// channels. Engine audio pin k (from 1) feeds host output channel k - 1;
// the plug-in object reads the "MIDI In" reader after each block.
#include <cstdint>
#include <vector>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class host_io_port;

class ug_vst_out : public ug_base {
public:
    enum pin : int {
        PN_MIDI_IN = 0,
        PN_AUDIO = 1,  // the first audio pin; one per wired host channel
    };

    ug_vst_out();
    ~ug_vst_out() override;
    ug_base* create() override { return new ug_vst_out(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void close() override;

    // Start of each audio call: entry k := host[k] for every audio pin
    // (null host array: no channel is written). The first pass of the call
    // then picks writing or adding by the host's current call.
    virtual void set_host_buffers(float* const* host);

    // Block routines.
    void select_mode(int offset, int count);
    void copy_out(int offset, int count);
    void add_out(int offset, int count);

    midi_input& midi_reader() { return midi_in_; }
    int channel_count() const { return static_cast<int>(host_.size()); }
    const float* host_pointer(int channel) const { return host_[static_cast<size_t>(channel)]; }

private:
    midi_input midi_in_;
    std::vector<float*> host_;  // one per audio pin, made at open
    host_io_port* port_ = nullptr;
};
