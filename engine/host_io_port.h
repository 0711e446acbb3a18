#pragma once
// What the "VST Input" and "VST Output" modules ask of the plug-in object:
// a place to register themselves while open, and the kind of the host's
// current audio call. The plug-in object implements it; tests replace it.
class ug_vst_in;
class ug_vst_out;

class host_io_port {
public:
    virtual ~host_io_port() = default;
    // Set by the module's open, emptied (null) by its close.
    virtual void set_vst_input(ug_vst_in* unit) = 0;
    virtual void set_vst_output(ug_vst_out* unit) = 0;
    // True while the host's current audio call writes the outputs
    // (processReplacing), false while it adds to them (process).
    virtual bool is_replacing() const = 0;
};
