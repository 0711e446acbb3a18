#pragma once
// What a unit generator asks of the container that holds it: the hidden
// modules made during connection, and its voices; and what the engine build
// asks of it: taking a new unit generator.
#include <cstdint>

class controller_lists;
class ug_base;
class ug_control;
class Voice;
class note_source;

class ug_container_services {
public:
    virtual ~ug_container_services() = default;
    // A new hidden summing module for the datatype ("Float Adder" for audio,
    // "MIDI Adder2" for MIDI), already held by the container: pin 0 its
    // output, pin 1 its input array. Null for any other datatype.
    virtual ug_base* create_adder(int32_t datatype) = 0;
    // The container's IO module, created on first use; it owns the hidden
    // parameters of unwired inputs.
    virtual ug_base* get_io_module() = 0;
    // The voice at an index, or null.
    virtual Voice* voice_at(int32_t index) = 0;
    // The note source of the voice at an index, or null (no such voice, or
    // a voice without one).
    virtual note_source* voice_note_source(int32_t /*index*/) { return nullptr; }
    // Takes a unit generator made by the engine build (into the current last
    // voice); the container owns it from then on.
    virtual void add_unit_generator(ug_base* unit) = 0;
    // The controller lists of the container whose programs its controls
    // follow (their program owner), or null when it keeps none.
    virtual controller_lists* get_controller_lists() { return nullptr; }
    // A control that follows this container changed its value: the
    // container's "MIDI Automator" sends it on while MIDI automation is on.
    virtual void transmit_controller(uint32_t time, ug_control* control) {}
};
