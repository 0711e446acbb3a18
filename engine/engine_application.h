#pragma once
// What the engine asks of the application that owns it. The application
// object implements it; tests replace it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "platform/vst2/vst2_events.h"
#include "platform/vst2/vst2_time_info.h"

class CUG;
class FileServices;
class Refreshable;
class host_io_port;
class lookup_table_registry;

class engine_application {
public:
    virtual ~engine_application() = default;
    // Appends a message for the GUI thread and queues the application on its
    // pending list; the message is shown at the next idle call.
    virtual void queue_message(const std::string& text) = 0;
    // Sets the engine values of every host parameter marked dirty.
    virtual void apply_host_parameters() = 0;
    // Marks the document pending (once) and queues it on the pending list.
    virtual void request_gui_update(CUG* document) = 0;
    // The registry of shared lookup tables; it lives as long as the
    // application and survives engine rebuilds.
    virtual lookup_table_registry& shared_tables() = 0;
    // Any thread: `task` is refreshed once on the GUI thread at the next idle
    // pass (work that must not run on the audio thread). The caller keeps
    // it alive while the engine exists; a deleted engine drops it first.
    virtual void post_gui_refresh(Refreshable* task) {}
    // Never on the audio thread: `count` zeroed samples for a module's own
    // storage (delay lines), or null when the memory is not there.
    virtual std::unique_ptr<float[]> make_samples(size_t count) {
        return std::unique_ptr<float[]>(new (std::nothrow) float[count]());
    }
    // The host's time information for the request flags, or null.
    virtual const VstTimeInfo* get_host_time_info(int32_t filter) = 0;
    // The plug-in object's side of the host input and output modules, or
    // null when no plug-in object runs this engine.
    virtual host_io_port* host_io() { return nullptr; }
    // The application's file services (modules that read and write files),
    // or null.
    virtual FileServices* files() { return nullptr; }
    // The patch's vendor text (module libraries may ask for it); read when
    // an engine opens, never on the audio thread.
    virtual std::string vendor_text() { return {}; }
    // The folder of the plug-in library file, upper case, with its trailing
    // backslash ("" when there is none).
    virtual std::string plugin_folder() { return {}; }
};
