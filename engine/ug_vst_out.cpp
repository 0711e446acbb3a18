/*
 * Delivers the audio inputs to the host's output channels, either overwriting or adding.
 * set_host_buffers must run at each audio call: it supplies the pointers and puts select_mode back
 * as block routine. The first pass then asks the port which way applies and installs copy_out or
 * add_out for the remaining passes of that call.
 */
#include "engine/ug_vst_out.h"

#include <cstring>

#include "document/pin_types.h"
#include "engine/engine_application.h"
#include "engine/host_io_port.h"
#include "engine/kv_audio_master.h"

ug_vst_out::ug_vst_out() {
    set_flag(UGF_VOICE_STOP);
    set_block_routine(&ug_vst_out::select_mode);
}

ug_vst_out::~ug_vst_out() {
    if (port_ && has_flag(UGF_OPEN)) port_->set_vst_output(nullptr);
}

void ug_vst_out::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Audio", DR_IN, DT_FSAMPLE, "", "",
                                       IO_VOICE_NEUTRAL | IO_DYNAMIC | IO_AUTODUPLICATE, ""));
}

void ug_vst_out::open() {
    engine_application* app = master_ ? master_->application() : nullptr;
    port_ = app ? app->host_io() : nullptr;
    if (port_) port_->set_vst_output(this);
    ug_base::open();
    set_block_routine(&ug_vst_out::select_mode);
    host_.assign(plugs_.size() > PN_AUDIO ? plugs_.size() - PN_AUDIO : 0, nullptr);
}

void ug_vst_out::close() {
    if (port_) port_->set_vst_output(nullptr);
    port_ = nullptr;
    ug_base::close();
}

void ug_vst_out::set_host_buffers(float* const* host) {
    for (size_t k = 0; k < host_.size(); ++k) host_[k] = host ? host[k] : nullptr;
    set_block_routine(&ug_vst_out::select_mode);
}

void ug_vst_out::select_mode(int offset, int count) {
    // Without a port the samples overwrite. The chosen routine is also called here, since
    // otherwise this first pass would deliver nothing.
    if (!port_ || port_->is_replacing()) {
        set_block_routine(&ug_vst_out::copy_out);
        copy_out(offset, count);
    } else {
        set_block_routine(&ug_vst_out::add_out);
        add_out(offset, count);
    }
}

void ug_vst_out::copy_out(int offset, int count) {
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    for (size_t k = 0; k < host_.size(); ++k) {
        float* dst = host_[k];
        if (!dst) continue;
        // An input's buffer belongs to the pin that feeds it, so it is looked up on each pass
        // rather than kept from open.
        const float* src = plugs_[k + PN_AUDIO]->get_buffer();
        // An input without a buffer writes silence; skipping it would leave the host's old samples
        // in the channel.
        if (src)
            std::memcpy(dst, src + offset, bytes);
        else
            std::memset(dst, 0, bytes);
        host_[k] = dst + count;
    }
}

void ug_vst_out::add_out(int offset, int count) {
    for (size_t k = 0; k < host_.size(); ++k) {
        float* dst = host_[k];
        if (!dst) continue;
        // The pointer advances before the source is checked, so a channel without a source stays
        // in step with the others.
        host_[k] = dst + count;
        const float* src = plugs_[k + PN_AUDIO]->get_buffer();
        if (!src) continue;
        src += offset;
        int i = 0;
        // Adds four samples per round and leaves the rest to the loop below: a count of 10 takes
        // two rounds, then two single samples.
        for (; i + 4 <= count; i += 4) {
            dst[i] += src[i];
            dst[i + 1] += src[i + 1];
            dst[i + 2] += src[i + 2];
            dst[i + 3] += src[i + 3];
        }
        for (; i < count; ++i) dst[i] += src[i];
    }
}
