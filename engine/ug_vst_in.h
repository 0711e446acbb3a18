#pragma once
// "VST Input": brings the host's input channels and MIDI into the graph.
// Engine audio pin k (from 1) carries host input channel k - 1; the plug-in
// object writes the host's MIDI into the "MIDI Out" ring before each block.
#include <cstdint>
#include <vector>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"

class host_io_port;

class ug_vst_in : public ug_base {
public:
    enum pin : int {
        PN_MIDI_OUT = 0,
        PN_AUDIO = 1,  // the first audio pin; one per wired host channel
    };

    ug_vst_in();
    ~ug_vst_in() override;
    ug_base* create() override { return new ug_vst_in(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void close() override;

    // Start of each audio call: entry k := host[k] for every audio pin
    // (null host array: no channel is read).
    virtual void set_host_buffers(float* const* host);
    // Copies count samples of each channel into its pin from offset and
    // advances the channel's host pointer.
    void copy_in(int offset, int count);

    midi_output& midi_ring() { return midi_ring_; }
    // Wakes the units that read "MIDI Out" after host events were pushed.
    void wake_midi_downstream();
    int channel_count() const { return static_cast<int>(host_.size()); }
    const float* host_pointer(int channel) const { return host_[static_cast<size_t>(channel)]; }

private:
    midi_output midi_ring_;
    std::vector<float*> host_;    // one per audio pin, made at open
    std::vector<float*> blocks_;  // the audio pins' sample buffers
    host_io_port* port_ = nullptr;
};
