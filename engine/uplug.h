#pragma once
// Engine pins: owner, value storage, direction, datatype, connections and
// stream state.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/stream_state.h"

class ug_base;
class UPlug;
class USampBlock;
class InterfaceObject;

// Engine pin flags.
enum uplug_flags : uint32_t {
    PF_VOICE_DEPENDENT = 0x2,  // a per-voice signal here makes the module per-voice
    PF_VOICE_REACHED = 0x4,    // reached by a per-voice signal
    PF_INPUT_ARRAY = 0x10,     // storage is an input array taking any number of wires
    PF_VALUE_PENDING = 0x20,   // a new value still has to be announced as ST_ONE_OFF
    PF_OWNS_STORAGE = 0x40,
};

// Message code of value texts staged by UPlug::post_value_text: the unit
// applies the text staged on each of its pins. The unit-generator base
// carries it out on the audio thread; modules never see it in
// on_gui_message.
constexpr int32_t UGM_STAGED_PIN_VALUE = -2;

// One wire: listed in the connection lists of both pins.
class connector {
public:
    UPlug* from = nullptr;  // the output
    UPlug* to = nullptr;    // the input

    // Records both ends and appends itself to both pins' lists.
    void connect(UPlug* from_pin, UPlug* to_pin);
    // Removes itself from both pins.
    void disconnect();
};

class UPlug {
public:
    // From a pin definition: buffer binding, storage, direction, datatype.
    UPlug(ug_base* owner, const InterfaceObject& def);
    // Without a definition: no storage until allocate_storage.
    UPlug(ug_base* owner, int32_t direction, int32_t datatype);
    // Same direction, datatype and flags as `other`, no storage.
    UPlug(ug_base* owner, const UPlug& other);
    virtual ~UPlug();
    UPlug(const UPlug&) = delete;
    UPlug& operator=(const UPlug&) = delete;

    // The input a hidden parameter feeds; null for ordinary pins.
    virtual UPlug* get_fed_pin() const { return nullptr; }
    // Own storage by datatype and direction; does nothing when the pin
    // already owns its storage.
    virtual void allocate_storage();

    // Output: its block; input: the source's block; null for an input array.
    USampBlock* get_sample_block() const;
    float* get_buffer() const;
    // The sample at the owner's present position.
    float get_value() const;
    bool is_connected() const { return !connections.empty(); }
    bool has_real_source() const;
    void set_pin_state(uint32_t time, int32_t state);
    void wake_downstream();
    int get_index() const;
    // A document value text, applied at once (engine build, or no engine
    // running): see the datatype rules of the pin's storage. Here and in
    // post_value_text the owner first prepares for the text
    // (ug_base::prepare_value_text).
    void set_value_from_text(const std::string& text);
    // A document value text from the GUI thread. While the engine runs the
    // text is staged here and the unit is told through the master's
    // messages; the audio thread applies it (apply_staged_text), so nothing the
    // audio thread reads is written from another thread. Otherwise it is
    // applied at once.
    void post_value_text(const std::string& text);
    // Audio thread: applies the staged text, announcing the new value at
    // `time`. An input that no wire and no hidden parameter feeds keeps its
    // value until the next build.
    void apply_staged_text(uint32_t time);
    void remove_connector(connector* c);
    void delete_connections();
    // As delete_connections for a pin that goes with its owner: the owner's
    // own storage (perhaps already destroyed) is not touched.
    void delete_connections_of_dying_owner();
    void reroute_connections();

    bool is_input() const { return direction != 1; }
    bool is_array_input() const { return (flags & PF_INPUT_ARRAY) != 0; }
    UPlug* get_partner() const { return partner; }
    ug_base* get_owner() const { return owner; }
    int32_t get_state() const { return state; }

    float** buffer_binding = nullptr;
    ug_base* owner = nullptr;
    void* storage = nullptr;
    int32_t direction = 0;
    int32_t datatype = 0;
    UPlug* partner = nullptr;
    uint32_t flags = 0;
    UPlug* redirect = nullptr;
    std::vector<connector*> connections;
    USampBlock* source_block = nullptr;  // an audio input's slot
    int32_t state = ST_STOP;
    uint32_t last_one_off_time = 0xFFFFFFFFu;
    std::string declared_name;  // the definition's name; empty without one

    // A value text on its way to the audio thread, and back: the audio
    // thread frees nothing, it lists the texts it applied, and the next
    // post (or the pin's end) frees them.
    struct staged_text_node {
        std::string text;
        staged_text_node* next = nullptr;
    };
    std::atomic<staged_text_node*> staged_text{nullptr};
    std::atomic<staged_text_node*> applied_texts{nullptr};

private:
    void free_storage();
    void free_applied_texts();
    // `time` < 0: the build or GUI thread (announcements through the ring,
    // hidden parameters made when missing); else the audio thread at that
    // sample (announcements as events, nothing made).
    void apply_value_text(const std::string& text, int64_t time);
};

// Copies the value of an output's storage into an input's, by datatype:
// enum 16 bits, bool 8, float 32, double 64, text by copy; MIDI and audio
// inputs take the ring or block pointer. Nothing when a storage is missing
// or the datatypes differ.
void copy_plug_value(const UPlug& from, UPlug& to);
// Before the engine runs: a text input's storage gets the room of its
// source's, so that the texts the source sends later copy without
// allocating (while they fit the room the source had).
void reserve_text_room(const UPlug& from, UPlug& to);
// Whether the engine sums several sources into the input: audio into audio
// and MIDI into MIDI only. Any other input keeps its first source.
bool can_sum_into(const UPlug& source, const UPlug& input);
