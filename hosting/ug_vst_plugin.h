#pragma once
// The engine object of a "VST Plugin" module. On the audio thread it hands
// the hosted plug-in its audio inputs and the MIDI of "MIDI In" (sample
// accurate, as VstEvents), calls its processing, writes or adds its outputs
// to the module's audio outputs, turns MIDI controllers into changes of the
// plug-in's parameters ("MIDI Automation") and passes the MIDI the plug-in
// sends to "MIDI Out".
//
// Four block routines: direct or through 32-sample aligned staging ("Data
// Alignment Fix", one block behind), replacing or accumulating (plug-ins
// without processReplacing, or with "ProcessReplacing Fix").
#include <cstdint>
#include <vector>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"
#include "engine/vst_event_block.h"

class VST_Wrapper;
class parameter_vst;
class USampBlock;

class ug_vst_plugin : public ug_base {
public:
    static constexpr int kAlign = 32;
    // GUI message: a parameter's controller changed.
    static constexpr int32_t kControllerMapChanged = 8;

    ug_vst_plugin();
    ~ug_vst_plugin() override;
    static ug_base* registry_create() { return new ug_vst_plugin(); }

    void process_with_events(int n) override;
    void on_gui_message(int32_t code, int32_t value) override;
    void handle_event(ug_event* e) override;
    ug_base* create() override { return registry_create(); }
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void close() override;
    bool can_sleep() override { return false; }

    // Set by the document before the object is opened.
    void set_wrapper(VST_Wrapper* w) { wrapper_ = w; }
    void set_parameter_table(const std::vector<parameter_vst*>* table) { table_ = table; }

    // MIDI from the plug-in (audioMasterProcessEvents) to "MIDI Out".
    void VstEventsToMidiOut(VstEvents* events);
    // The MIDI of "MIDI In" before start + length as the event block.
    void VstMidiToEvents(uint32_t start, int length);
    void VstSetupPlugin();
    void VstProcessSelect();
    void build_cc_map();
    void queue_cc_automation(int n);

    void process_replacing_direct(int offset, int count);
    void process_accumulate_direct(int offset, int count);
    void process_replacing_aligned(int offset, int count);
    void process_accumulate_aligned(int offset, int count);

    VstEventBlock& event_block() { return events_; }
    // The engine's host time information (audioMasterGetTime).
    VstTimeInfo* time_info(int32_t flags);
    // The block size the plug-in is told: the sub-block size, at least 32
    // with the aligned routines.
    int plugin_block_size() const;

private:
    // The rule of "Channel": the status the plug-in sees, or -1 (dropped).
    int32_t passed_status(uint32_t status) const;
    void run_direct(int offset, int count, bool replacing);
    void run_aligned(int offset, int count, bool replacing);
    void call_plugin(float** in, float** out, int count, bool replacing);

    VST_Wrapper* wrapper_ = nullptr;
    const std::vector<parameter_vst*>* table_ = nullptr;
    VstEventBlock events_;
    midi_input midi_in_;
    midi_output midi_out_;
    int16_t channel_ = -1;
    uint8_t replacing_fix_ = 0;
    uint8_t alignment_fix_ = 0;
    uint8_t midi_automation_ = 0;
    int16_t nrpn_ = -1;
    int16_t rpn_ = -1;
    std::vector<parameter_vst*> cc_map_[128];
    // The next "MIDI In" message automation has not looked at (-1: the
    // reader's; so while automation is off).
    int32_t cc_read_index_ = -1;

    std::vector<UPlug*> inputs_;
    std::vector<UPlug*> outputs_;
    std::vector<float*> in_ptrs_;
    std::vector<float*> out_ptrs_;
    std::vector<float> in_stage_;   // 64 per input
    std::vector<float> out_stage_;  // 64 per output
    std::vector<float> silence_;
    int fill_ = 0;
    int read_pos_ = 0;
    int replacing_fix_pin_ = -1;
    int alignment_fix_pin_ = -1;
    bool set_up_ = false;
};
