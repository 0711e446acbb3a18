#pragma once
// The engine object of one module: pins, the current block routine, the
// static countdown, voice marks and clone links.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/pin_definition.h"
#include "engine/engine_mail.h"
#include "engine/event_processor.h"
#include "engine/uplug.h"

class CUG;
class Voice;
class LookupTable;
class ug_container_services;
class midi_input;

// Prototype -> clone of one voice; a unit generator that is not listed is
// shared by every voice.
using ug_clone_map = std::unordered_map<const ug_base*, ug_base*>;

class ug_base : public EventProcessor {
public:
    // A block routine writes `count` samples of every output from `offset`,
    // the position inside the current grid cell of the sample buffers.
    using block_routine = void (ug_base::*)(int offset, int count);

    ug_base();
    ~ug_base() override;

    // Events and processing.
    void process_with_events(int n) override;
    void on_gui_message(int32_t code, int32_t value) override;
    void handle_event(ug_event* e) override;

    // Instances and voices.
    virtual ug_base* create();
    virtual ug_base* clone();
    virtual void suspend();
    virtual void resume();
    virtual void queue_state_change(uint32_t time, connector* c, int32_t state);
    virtual void on_plug_state_change(uint32_t time, connector* c, int32_t state) {}
    virtual void declare_pins(InterfaceObjectArray& list) {}
    virtual void open();
    virtual void close() { clear_flag(UGF_OPEN); }
    virtual bool voice_signal_test();
    virtual void mark_voice_downstream();
    virtual void mark_voice_upstream();
    virtual void propagate_voice_down(int32_t voice);
    virtual void propagate_voice_up(int32_t voice);
    virtual void count_audio_pins();
    virtual void rebuild_clone_connections(const ug_base* prototype, const ug_clone_map& clones);
    virtual void on_program_change(int32_t channel, int32_t program) {}
    virtual bool can_sleep() { return queue_empty(); }
    // GUI or build thread: a value text is about to reach one of this
    // unit's pins (UPlug::set_value_from_text, post_value_text). A module
    // whose new value needs storage makes it here, so that the audio
    // thread only takes it over.
    virtual void prepare_value_text(const UPlug& pin, const std::string& text) {}

    // Pins.
    UPlug* get_plug(int index) const;
    int plug_count() const { return static_cast<int>(plugs_.size()); }
    UPlug* find_plug_by_name(const std::string& name);
    void delete_plugs();
    // One pin per declared definition, skipping auto-duplicating and dynamic
    // ones (hidden modules and clones).
    void setup_from_declaration();
    // Binds the unit to its module document: the master of the engine being
    // built, one pin per document pin (dynamic and wired spare pins from the
    // pin's own direction and datatype, others from the declared definition
    // at the pin's index; idle spares and document-only pins get none), the
    // document and its title, and the audio pin counts.
    void setup_from_document(CUG* document);
    // Every document pin whose value comes from the document (an
    // unconnected input or setting, or an output valued by the document)
    // gives its value text to its engine pin.
    void apply_document_values();
    void append_plug(UPlug* p) { plugs_.push_back(p); }
    void allocate_all_storage();
    // The one way to make a connection. When `to` already has a wire the
    // container supplies a hidden adder that sums both (audio and MIDI
    // only). Null, and nothing connected, for a second source into any
    // other input (it keeps its first) and for a source an adder's input
    // array cannot read.
    static connector* connect_plugs(UPlug* from, UPlug* to);

    // Events and time.
    void drain_midi_input(midi_input& in, int32_t channel, int32_t value);
    void schedule_callback(uint32_t time, ug_func function);
    template <class T>
    void schedule_callback(uint32_t time, void (T::*function)()) {
        schedule_callback(time, static_cast<ug_func>(function));
    }
    void queue_program_change(uint32_t time, int32_t program);
    void reset_static_countdown();
    void sleep();
    void sleep_routine(int offset, int count);
    void no_op_routine(int offset, int count) {}
    void remove_state_changes(const connector* c);

    // Block routine selection.
    void set_block_routine(block_routine r) { routine_ = r; }
    template <class T>
    void set_block_routine(void (T::*r)(int, int)) {
        routine_ = static_cast<block_routine>(r);
    }
    block_routine get_block_routine() const { return routine_; }
    void set_sleep_routine() { routine_ = &ug_base::sleep_routine; }

    // Panel and application. False when the message was not taken (no
    // engine, or an engine that takes no messages).
    bool post_gui_message(int32_t code, int32_t value);
    // Messages of this code are events: each one reaches the unit, in the
    // order sent, rather than only the latest of the kind.
    virtual bool gui_message_is_event(int32_t code) const { return false; }
    // Messages of this code are handled when the block's mail is taken,
    // before its first pass, rather than as an event in the unit's pass:
    // what they send other units is heard from the block's first sample.
    virtual bool gui_message_before_pass(int32_t code) const { return false; }
    unit_mailbox& mailbox() { return mailbox_; }
    void request_gui_update();
    void report_error(const std::string& text);
    ug_base* get_original() { return prototype_ ? prototype_ : this; }
    const ug_base* get_original() const { return prototype_ ? prototype_ : this; }
    Voice* get_own_voice() const;
    ug_base* first_downstream_with_document();
    // The title used in messages: the document's title, or the class name
    // of a hidden module.
    std::string message_title() const;
    void set_title(const std::string& t) { title_ = t; }

    // Shared tables of the application's registry; key = sample rate as a
    // whole number, or -1.
    LookupTable* get_shared_table(const std::string& name, int32_t key);
    LookupTable* get_shared_int_table(const std::string& name, int32_t key);
    const float* get_sinc_interpolation_table();

    // Copies the prototype's links and pins into a clone made by the caller.
    void init_clone(ug_base* clone);

    // The engine master's grid size and rate.
    int sub_block_size() const;
    float sample_rate() const;

    int32_t voice_index() const { return voice_index_; }
    void set_voice_index(int32_t v) { voice_index_ = v; }
    ug_container_services* get_container() const { return container_; }
    void set_container(ug_container_services* c) { container_ = c; }
    ug_base* program_owner() const { return program_owner_; }
    void set_program_owner(ug_base* u) { program_owner_ = u; }
    ug_base* next_clone() const { return next_clone_; }
    int32_t static_countdown() const { return static_countdown_; }
    void set_static_countdown(int32_t n) { static_countdown_ = n; }
    int32_t audio_input_count() const { return audio_inputs_; }
    int32_t audio_output_count() const { return audio_outputs_; }
    CUG* document() const { return document_; }
    void set_document(CUG* d) { document_ = d; }

protected:
    // Declared definitions of this instance (pointing at its own members).
    InterfaceObjectArray declared_pins();

    int32_t voice_index_ = -1;
    std::vector<UPlug*> plugs_;
    ug_container_services* container_ = nullptr;
    ug_base* program_owner_ = nullptr;
    block_routine routine_ = &ug_base::no_op_routine;
    ug_base* next_clone_ = nullptr;
    int32_t static_countdown_ = 0;
    int32_t audio_inputs_ = 0;
    int32_t audio_outputs_ = 0;
    CUG* document_ = nullptr;

private:
    ug_base* prototype_ = nullptr;  // voice 0's instance, for a clone
    unit_mailbox mailbox_;
    std::string title_;
};
