#include "hosting/ug_vst_plugin.h"

#include <algorithm>
#include <cstring>

#include "document/pin_types.h"
#include "engine/kv_audio_master.h"
#include "engine/ug_event.h"
#include "hosting/host_call_thread.h"
#include "hosting/parameter_vst.h"
#include "hosting/vst_wrapper.h"
#include "modules/midi/midi14.h"
#include "platform/vst2/vst2_opcodes.h"

namespace {

enum : int { PN_MIDI_IN = 0, PN_CHANNEL = 1, PN_MIDI_OUT = 2 };

constexpr uint32_t kAudioTemplate = 0x40;

bool before(uint32_t t, uint32_t end) { return static_cast<int32_t>(t - end) < 0; }

}  // namespace

ug_vst_plugin::ug_vst_plugin() = default;

ug_vst_plugin::~ug_vst_plugin() {
    if (set_up_ && wrapper_) wrapper_->engineDetach();
}

void ug_vst_plugin::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "", "", 0, "MIDI Input Plug"));
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 3, "MIDI Channel"));
    pin_list_add(list, InterfaceObject(&midi_out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, "MIDI Output Plug"));
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "0", "", kAudioTemplate | 0x1, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", kAudioTemplate, ""));
    pin_list_add(list, InterfaceObject(&replacing_fix_, "ProcessReplacing Fix", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Some Plugins malfunction in 'ProcessReplacing' mode. This works around the "
                                       "'bug'"));
    pin_list_add(list, InterfaceObject(&alignment_fix_, "Data Alignment Fix", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Some Plugins expect audio aligned in memory. This fixes the problem (with "
                                       "some performance overhead)"));
    pin_list_add(list, InterfaceObject(&midi_automation_, "MIDI Automation", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Enables Automation of incoming MIDI to plugin's paramters"));
}

// ---- setup ----------------------------------------------------------------------------------------

void ug_vst_plugin::open() {
    ug_base::open();
    inputs_.clear();
    outputs_.clear();
    for (UPlug* p : plugs_) {
        if (p->datatype != DT_FSAMPLE) continue;
        (p->is_input() ? inputs_ : outputs_).push_back(p);
    }
    in_ptrs_.assign(inputs_.size(), nullptr);
    out_ptrs_.assign(outputs_.size(), nullptr);
    in_stage_.assign(inputs_.size() * 2 * kAlign, 0.0f);
    out_stage_.assign(outputs_.size() * 2 * kAlign, 0.0f);
    silence_.assign(static_cast<size_t>(sub_block_size()), 0.0f);
    events_.reserve_records(midi_output::kDefaultSize);
    replacing_fix_pin_ = plug_count() - 3;
    alignment_fix_pin_ = plug_count() - 2;
    // The aligned routines start with one block of silence queued, so every
    // call finds its samples: a constant delay of one block.
    read_pos_ = 0;
    fill_ = 0;
    cc_read_index_ = -1;
    for (auto& list : cc_map_) list.reserve(table_ ? table_->size() : 0);
    {
        // The plug-in's resume is an audio call, whichever thread opens the engine.
        const AudioCallScope audio;
        VstSetupPlugin();
    }
    build_cc_map();
}

void ug_vst_plugin::close() {
    if (wrapper_ && wrapper_->isLoaded()) {
        const AudioCallScope audio;
        wrapper_->suspend();
    }
    events_.clear();
    if (set_up_ && wrapper_) wrapper_->engineDetach();
    set_up_ = false;
    ug_base::close();
}

int ug_vst_plugin::plugin_block_size() const {
    const int n = sub_block_size();
    return alignment_fix_ && n < kAlign ? kAlign : n;
}

void ug_vst_plugin::VstSetupPlugin() {
    if (!wrapper_ || !wrapper_->isLoaded()) return;
    if (!set_up_) wrapper_->engineAttach();
    set_up_ = true;
    wrapper_->setSampleRate(sample_rate());
    wrapper_->setBlockSize(plugin_block_size());
    wrapper_->resume();
    wrapper_->setSampleRate(sample_rate());
    wrapper_->setBlockSize(plugin_block_size());
    for (UPlug* p : outputs_) p->set_pin_state(own_clock_, ST_RUN);
    VstProcessSelect();
}

void ug_vst_plugin::VstProcessSelect() {
    if (!wrapper_ || !wrapper_->isLoaded()) return;
    const bool replacing = wrapper_->canReplacing() && !replacing_fix_;
    if (!alignment_fix_) {
        if (replacing)
            set_block_routine(&ug_vst_plugin::process_replacing_direct);
        else
            set_block_routine(&ug_vst_plugin::process_accumulate_direct);
        return;
    }
    if (replacing)
        set_block_routine(&ug_vst_plugin::process_replacing_aligned);
    else
        set_block_routine(&ug_vst_plugin::process_accumulate_aligned);
    for (size_t k = 0; k < inputs_.size(); ++k) in_ptrs_[k] = &in_stage_[k * 2 * kAlign];
    for (size_t k = 0; k < outputs_.size(); ++k) {
        out_ptrs_[k] = &out_stage_[k * 2 * kAlign + kAlign];
        std::fill(out_ptrs_[k], out_ptrs_[k] + kAlign, 0.0f);
    }
}

void ug_vst_plugin::on_plug_state_change(uint32_t, connector* c, int32_t) {
    const UPlug* changed = c->to;
    if (changed == get_plug(replacing_fix_pin_) || changed == get_plug(alignment_fix_pin_)) VstProcessSelect();
}

VstTimeInfo* ug_vst_plugin::time_info(int32_t flags) {
    return master_ ? const_cast<VstTimeInfo*>(master_->get_time_info(flags)) : nullptr;
}

// ---- MIDI ---------------------------------------------------------------------------------------------

int32_t ug_vst_plugin::passed_status(uint32_t status) const {
    if (status >= 0xF0) return -1;
    if (channel_ == -1) return static_cast<int32_t>(status);
    if (static_cast<int32_t>(status & 0x0F) != channel_) return -1;
    return static_cast<int32_t>(status & 0xF0);
}

void ug_vst_plugin::VstMidiToEvents(uint32_t start, int length) {
    events_.clear();
    const uint32_t end = start + static_cast<uint32_t>(length);
    while (!midi_in_.is_empty() && before(midi_in_.peek().time_stamp, end)) {
        const MidiEvent m = midi_in_.pop();
        const int32_t status = passed_status(m.word & 0xFFu);
        if (status < 0) continue;
        const int32_t data1 = static_cast<int32_t>((m.word >> 8) & 0xFFu);
        int32_t data2 = static_cast<int32_t>((m.word >> 16) & 0xFFu);
        const int32_t kind = status & 0xF0;
        if (kind == 0xC0 || kind == 0xD0) data2 = 0xFF;
        if (midi_automation_ && status == 0xB0 && data1 < 128 && !cc_map_[data1].empty()) continue;
        VstMidiEvent* e = events_.append_record();
        e->type = kVstMidiType;
        e->byteSize = 24;
        const int32_t delta = static_cast<int32_t>(m.time_stamp - start);
        e->deltaFrames = delta > 0 ? delta : 0;
        e->midiData[0] = static_cast<char>(status);
        e->midiData[1] = static_cast<char>(data1);
        e->midiData[2] = static_cast<char>(data2);
    }
}

void ug_vst_plugin::VstEventsToMidiOut(VstEvents* events) {
    if (!events || events->numEvents <= 0) return;
    bool pushed = false;
    VstEvent** list = vst_event_list(events);
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* e = list[i];
        if (!e || e->type != kVstMidiType) continue;
        const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
        MidiEvent out{};
        out.time_stamp = own_clock_ + static_cast<uint32_t>(m->deltaFrames > 0 ? m->deltaFrames : 0);
        out.word = static_cast<uint32_t>(static_cast<unsigned char>(m->midiData[0])) |
                   static_cast<uint32_t>(static_cast<unsigned char>(m->midiData[1])) << 8 |
                   static_cast<uint32_t>(static_cast<unsigned char>(m->midiData[2])) << 16;
        midi_out_.push(out);
        pushed = true;
    }
    if (pushed) get_plug(PN_MIDI_OUT)->wake_downstream();
}

// ---- automation ------------------------------------------------------------------------------------------

void ug_vst_plugin::build_cc_map() {
    for (auto& list : cc_map_) list.clear();
    if (!table_) return;
    auto add = [this](int c, parameter_vst* p) {
        if (c >= 0 && c < 128) cc_map_[c].push_back(p);
    };
    for (size_t i = table_->size(); i-- > 0;) {
        parameter_vst* p = (*table_)[i];
        if (!p) continue;
        const int c = p->GetMidiController();
        // Assignments outside the 128 controllers are ignored.
        if (c < 0 || c >= 128) continue;
        add(c, p);
        if (c < 32) add(c + 32, p);
        if (c == 99 || c == 101) {
            add(c - 1, p);
            add(6, p);
            add(38, p);
        }
    }
}

void ug_vst_plugin::queue_cc_automation(int n) {
    midi_output* ring = midi_in_.source();
    if (!ring || ring->size() <= 0) return;
    // Only the messages still waiting in the ring count: the place where
    // the last call stopped is kept (those before it were queued already)
    // while it lies between the reader and the writer, else the look
    // starts at the reader.
    const int32_t behind = midi_in_.read_index();
    const auto ahead = [ring, behind](int32_t at) { return (at - behind + ring->size()) % ring->size(); };
    int32_t index = behind;
    if (cc_read_index_ >= 0 && cc_read_index_ < ring->size() && ahead(cc_read_index_) <= ahead(ring->write_index()))
        index = cc_read_index_;
    const uint32_t end = own_clock_ + static_cast<uint32_t>(n);
    const uint32_t delay = alignment_fix_ ? kAlign : 0;
    while (!ring->is_empty_at(index)) {
        const MidiEvent m = ring->peek_at(index);
        if (!before(m.time_stamp, end)) break;
        ring->pop_at(index);
        const int32_t status = passed_status(m.word & 0xFFu);
        const int32_t cc = static_cast<int32_t>((m.word >> 8) & 0x7Fu);
        const int32_t value = static_cast<int32_t>((m.word >> 16) & 0x7Fu);
        // NRPN and RPN selections always count: a selection of the other kind
        // ends the current one even when no parameter listens to it.
        const bool selection = cc >= 98 && cc <= 101;
        if (status == 0xB0 && (selection || !cc_map_[cc].empty()))
            queue_event(make_event(m.time_stamp + delay, UET_MIDI_CONTROLLER, cc, value), true);
    }
    cc_read_index_ = index;
}

void ug_vst_plugin::handle_event(ug_event* e) {
    if (e->event_type != UET_MIDI_CONTROLLER) {
        ug_base::handle_event(e);
        return;
    }
    const int32_t n = e->parm1;
    const int32_t v = e->parm2;
    switch (n) {
        case 98: midi14_set_lsb(nrpn_, v); rpn_ = -1; return;
        case 99: midi14_set_msb(nrpn_, v); rpn_ = -1; return;
        case 100: midi14_set_lsb(rpn_, v); nrpn_ = -1; return;
        case 101: midi14_set_msb(rpn_, v); nrpn_ = -1; return;
        default: break;
    }
    if (n < 0 || n >= 128) return;
    for (parameter_vst* p : cc_map_[n]) {
        int32_t c = p->GetMidiController();
        const auto number = static_cast<uint16_t>(p->GetNrpn());
        if ((c == 99 && number == static_cast<uint16_t>(nrpn_)) || (c == 101 && number == static_cast<uint16_t>(rpn_)))
            c = 6;
        bool changed = false;
        if (n == c) {
            midi14_set_msb(p->midi_value(), v);
            changed = true;
        } else if (c < 32 && n == c + 32) {
            midi14_set_lsb(p->midi_value(), v);
            changed = true;
        }
        if (changed) {
            p->ApplyMidiValue();
            request_gui_update();
        }
    }
}

void ug_vst_plugin::on_gui_message(int32_t code, int32_t value) {
    if (code == kControllerMapChanged)
        build_cc_map();
    else
        ug_base::on_gui_message(code, value);
}

void ug_vst_plugin::process_with_events(int n) {
    const AudioCallScope audio;
    if (midi_automation_)
        queue_cc_automation(n);
    else
        cc_read_index_ = -1;  // the plug-in has the controllers; back on, the look starts at the reader
    ug_base::process_with_events(n);
}

// ---- processing ------------------------------------------------------------------------------------------

void ug_vst_plugin::call_plugin(float** in, float** out, int count, bool replacing) {
    AEffect* e = wrapper_->effect();
    if (events_.count() > 0) wrapper_->dispatch(effProcessEvents, 0, 0, events_.events());
    if (replacing) {
        if (e->processReplacing) e->processReplacing(e, in, out, count);
    } else if (e->process) {
        e->process(e, in, out, count);
    }
}

void ug_vst_plugin::run_direct(int offset, int count, bool replacing) {
    VstMidiToEvents(own_clock_, count);
    for (size_t k = 0; k < inputs_.size(); ++k) {
        float* b = inputs_[k]->get_buffer();
        in_ptrs_[k] = (b ? b : silence_.data()) + offset;
    }
    for (size_t k = 0; k < outputs_.size(); ++k) {
        out_ptrs_[k] = outputs_[k]->get_buffer() + offset;
        if (!replacing) std::fill(out_ptrs_[k], out_ptrs_[k] + count, 0.0f);
    }
    call_plugin(in_ptrs_.data(), out_ptrs_.data(), count, replacing);
}

void ug_vst_plugin::run_aligned(int offset, int count, bool replacing) {
    uint32_t start = own_clock_ - static_cast<uint32_t>(fill_);
    int taken = 0;
    int written = 0;
    while (taken < count) {
        const int take = std::min(kAlign - fill_, count - taken);
        for (size_t k = 0; k < inputs_.size(); ++k) {
            const float* b = inputs_[k]->get_buffer();
            const float* src = (b ? b : silence_.data()) + offset + taken;
            std::memcpy(&in_stage_[k * 2 * kAlign + static_cast<size_t>(fill_)], src, sizeof(float) * static_cast<size_t>(take));
        }
        fill_ += take;
        taken += take;
        int limit = kAlign;
        if (fill_ == kAlign) {
            VstMidiToEvents(start, kAlign);
            if (!replacing)
                for (float* o : out_ptrs_) std::fill(o, o + kAlign, 0.0f);
            call_plugin(in_ptrs_.data(), out_ptrs_.data(), kAlign, replacing);
            fill_ = 0;
            limit = 2 * kAlign;
            start += kAlign;
        }
        const int n = std::min(count - written, limit - read_pos_);
        const int unread = limit - (read_pos_ + n);
        for (size_t k = 0; k < outputs_.size(); ++k) {
            float* stage = &out_stage_[k * 2 * kAlign];
            std::memcpy(outputs_[k]->get_buffer() + offset + written, stage + read_pos_, sizeof(float) * static_cast<size_t>(n));
            std::memmove(stage + kAlign - unread, stage + read_pos_ + n, sizeof(float) * static_cast<size_t>(unread));
        }
        written += n;
        read_pos_ = kAlign - unread;
    }
    // Whatever the plug-in has not produced yet is silence.
    for (UPlug* p : outputs_) std::fill(p->get_buffer() + offset + written, p->get_buffer() + offset + count, 0.0f);
}

void ug_vst_plugin::process_replacing_direct(int offset, int count) { run_direct(offset, count, true); }
void ug_vst_plugin::process_accumulate_direct(int offset, int count) { run_direct(offset, count, false); }
void ug_vst_plugin::process_replacing_aligned(int offset, int count) { run_aligned(offset, count, true); }
void ug_vst_plugin::process_accumulate_aligned(int offset, int count) { run_aligned(offset, count, false); }
