#pragma once
// The engine object of a container: holds its children in voices, decides
// which of them exist once per voice and clones them, allocates voices to
// notes, orders the whole engine for one pass per sub-block (with feedback
// detection), joins wires through container pins and routes MIDI
// controllers to the controls that listen to them.
#include <cstdint>
#include <vector>

#include "engine/container_services.h"
#include "engine/controller_lists.h"
#include "engine/ug_base.h"
#include "engine/ug_lookup_list.h"
#include "engine/voice.h"

class ug_container : public VoiceList, public ug_base, public ug_container_services {
public:
    ug_container();
    ~ug_container() override;

    ug_base* create() override { return new ug_container(); }
    // The base clone, then the per-voice children of voice 0 cloned into
    // the new container's voice 0.
    ug_base* clone() override;
    void declare_pins(InterfaceObjectArray& list) override;
    // Enters the active list, then opens every voice.
    void open() override;
    void close() override;
    void rebuild_clone_connections(const ug_base* prototype, const ug_clone_map& clones) override;

    // ---- what units and the build ask of the container
    ug_base* create_adder(int32_t datatype) override;
    ug_base* get_io_module() override;
    Voice* voice_at(int32_t index) override;
    // Into the current last voice; the container owns it from then on.
    void add_unit_generator(ug_base* unit) override;
    void add_to_voice(Voice* voice, ug_base* unit);
    note_source* voice_note_source(int32_t index) override;

    // ---- build passes, run on the root in this order
    void finish_build();
    // Sort order of every unit of the engine; KvException 1 on feedback.
    void order_pass();
    void clone_voices();

    // ---- MIDI controllers
    void add_midi_control(ug_control* control) { lists_.add_midi_control(control); }
    void register_controller(ug_control* control) { lists_.register_controller(control); }
    controller_lists* get_controller_lists() override { return &lists_; }
    // Only while MIDI automation is on: a controller event for every control
    // listening to that controller (and RPN or NRPN number).
    void dispatch_midi_controller(uint32_t time, int32_t controller, uint16_t rpn, uint16_t nrpn, float value);
    // Through the "MIDI Automator" output, when there is one and automation is on.
    void transmit_controller(uint32_t time, ug_control* control) override;
    void set_midi_automator(ug_base* automator, ug_base* output) {
        automator_ = automator;
        automator_out_ = output;
    }
    ug_base* midi_automator() const { return automator_; }
    ug_base* midi_automator_output() const { return automator_out_; }
    bool midi_automation_enabled() const { return automation_ != 0; }
    void set_midi_automation(bool on) { automation_ = on ? 1 : 0; }

    // The clone map of the voice that the nearest container around the unit
    // is cloning, or null.
    static CUGLookupList* clone_map_around(const ug_base* unit);

protected:
    Voice* add_voice_on_demand() override;

private:
    void prepare_voices();
    // The highest voice number a drum-style note source gave, else 0.
    int32_t prepare_voice_0();
    void insert_voice_combiners();
    void attach_voice_monitor(Voice* voice);
    void clone_voice_0_into(Voice* voice);
    void collect_units(std::vector<ug_base*>& all);

    ug_base* automator_ = nullptr;
    ug_base* automator_out_ = nullptr;
    controller_lists lists_;
    uint8_t automation_ = 0;
    int16_t show_controls_ = 0;
    // The clones of the voice being cloned (at build or, for a voice made on
    // demand, on the audio thread); a container cloned inside it records
    // its children's clones there.
    CUGLookupList* clones_in_progress_ = nullptr;
};
