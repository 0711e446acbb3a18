/*
 * Copies the host's input channels into the audio pins' buffers. open registers the unit with the
 * host port and collects the buffers, set_host_buffers supplies the host pointers at each audio
 * call, and copy_in moves them on pass by pass.
 */
#include "engine/ug_vst_in.h"

#include <cstring>

#include "document/pin_types.h"
#include "engine/engine_application.h"
#include "engine/host_io_port.h"
#include "engine/kv_audio_master.h"

ug_vst_in::ug_vst_in() { set_block_routine(&ug_vst_in::copy_in); }

ug_vst_in::~ug_vst_in() {
    // Covers a unit destroyed while still open; close clears port_, so the port is not told twice.
    if (port_ && has_flag(UGF_OPEN)) port_->set_vst_input(nullptr);
}

void ug_vst_in::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&midi_ring_, "MIDI Out", DR_OUT, DT_MIDI, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Audio", DR_OUT, DT_FSAMPLE, "", "", IO_AUTODUPLICATE, ""));
}

void ug_vst_in::open() {
    engine_application* app = master_ ? master_->application() : nullptr;
    port_ = app ? app->host_io() : nullptr;
    if (port_) port_->set_vst_input(this);
    ug_base::open();
    // The sizes are unsigned, so the test keeps a unit without audio pins from wrapping to a huge
    // count. Three plugs give two channels.
    const size_t channels = plugs_.size() > PN_AUDIO ? plugs_.size() - PN_AUDIO : 0;
    host_.assign(channels, nullptr);
    blocks_.assign(channels, nullptr);
    for (size_t k = 0; k < channels; ++k) {
        UPlug* p = plugs_[k + PN_AUDIO];
        blocks_[k] = p->get_buffer();
        p->set_pin_state(own_clock_, ST_RUN);
    }
}

void ug_vst_in::close() {
    if (port_) port_->set_vst_input(nullptr);
    port_ = nullptr;
    ug_base::close();
}

void ug_vst_in::set_host_buffers(float* const* host) {
    for (size_t k = 0; k < host_.size(); ++k) host_[k] = host ? host[k] : nullptr;
}

void ug_vst_in::copy_in(int offset, int count) {
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    for (size_t k = 0; k < host_.size(); ++k) {
        float* src = host_[k];
        if (!src || !blocks_[k]) continue;
        std::memcpy(blocks_[k] + offset, src, bytes);
        // The offset applies to the pin's block only, because the host pointer keeps its own
        // place: after a pass of 32 samples the next one reads from host sample 32.
        host_[k] = src + count;
    }
}

void ug_vst_in::wake_midi_downstream() {
    if (plug_count() > 0) get_plug(0)->wake_downstream();
}
