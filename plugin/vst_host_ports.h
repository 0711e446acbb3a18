#pragma once
// The meeting point of the plug-in object and the "VST Input" and "VST
// Output" engine objects. The engine objects implement the ports and find
// the owner through their engine master's application; the plug-in object
// is the owner.
#include <cstdint>

class midi_input;
class midi_output;

class vst_input_port {
public:
    virtual ~vst_input_port() = default;
    // The host's input buffers of this audio call, one per channel.
    virtual void set_host_buffers(float* const* inputs) = 0;
    // The ring of the "MIDI Out" pin and the module's own clock.
    virtual midi_output& host_midi_ring() = 0;
    virtual uint32_t host_clock() const = 0;
    // Every module fed by "MIDI Out" runs in this block.
    virtual void wake_midi_downstream() = 0;
};

class vst_output_port {
public:
    virtual ~vst_output_port() = default;
    virtual void set_host_buffers(float* const* outputs) = 0;
    // The reader of the "MIDI In" pin and the module's own clock.
    virtual midi_input& host_midi_reader() = 0;
    virtual uint32_t host_clock() const = 0;
};

class vst_host_io_owner {
public:
    virtual ~vst_host_io_owner() = default;
    // Set at the module's open, cleared (null) at its close.
    virtual void set_vst_input(vst_input_port* port) = 0;
    virtual void set_vst_output(vst_output_port* port) = 0;
    // True when the host's audio call writes the outputs, false when it
    // adds to them.
    virtual bool is_replacing() const = 0;
};

// The application of a plug-in engine answers this too: the modules reach
// the owner by a cast of their master's application.
class vst_host_io_source {
public:
    virtual ~vst_host_io_source() = default;
    virtual vst_host_io_owner* host_io_owner() = 0;
};
