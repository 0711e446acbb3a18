#pragma once
// Engine events: everything that happens at a particular sample.
#include <cstdint>

class ug_base;

enum ug_event_type : int32_t {
    UET_STAT_CHANGE = 0,      // parm1 state, parm2 captured value, payload connector
    UET_SUSPEND = 1,          // payload: the Voice to suspend
    UET_MIDI = 2,             // parm1 MIDI word, parm2 queuer's value
    UET_RUN_FUNCTION = 3,     // payload: the event's own run_function_record
    UET_IO_FUNC = 4,          // payload: owned io_func_record (carried out by the master)
    UET_UI_NOTIFY = 5,        // parm1 code, parm2 value
    UET_PROG_CHANGE = 6,      // parm1 program
    UET_NOTE_ON = 7,          // parm1 channel, parm2 note, payload velocity as a number
    UET_NOTE_OFF = 8,         // parm1 channel, parm2 note
    UET_FAST_RELEASE = 9,     // parm1 channel, parm2 note, payload velocity as a number
    UET_PITCH_BEND = 10,      // note sources only
    UET_CHANNEL_PRESSURE = 11,
    UET_GLIDE_START = 12,
    UET_DRUM_PULSE = 14,
    UET_MIDI_CONTROLLER = 15, // parm1 controller, parm2 value
    UET_HOST_VALUE = 16,      // parm2 the host's normalised value (float bits)
};

class ug_event_pool;

using ug_func = void (ug_base::*)();
using ug_io_func = void (*)(ug_base*);

// Payload of UET_RUN_FUNCTION: calls `function` on `ug`.
struct run_function_record {
    ug_base* ug;
    ug_func function;
};

// Payload of UET_IO_FUNC: calls `function` with `ug`.
struct io_func_record {
    ug_base* ug;
    ug_io_func function;
};

struct ug_event {
    ug_event() = default;
    ug_event(uint32_t time, int32_t type, int32_t p1 = 0, int32_t p2 = 0, void* payload = nullptr)
        : time_stamp(time), event_type(type), parm1(p1), parm2(p2), payload(payload) {}
    ug_event(const ug_event&) = delete;
    ug_event& operator=(const ug_event&) = delete;

    // Frees the payload of the type that owns its own (4).
    void free_payload();
    // Makes the event a timed call of `function` on `ug` (UET_RUN_FUNCTION);
    // the record lives in the event itself.
    void set_call(ug_base* ug, ug_func function);
    // Frees the payload, then gives the event back to its pool or deletes it.
    static void dispose(ug_event* e);

    uint32_t time_stamp = 0;
    int32_t event_type = 0;
    int32_t parm1 = 0;
    int32_t parm2 = 0;
    void* payload = nullptr;
    run_function_record call{};

    // Queue links, owned by the queue the event is in.
    ug_event* prev = nullptr;
    ug_event* next = nullptr;
    // The pool the event came from; null for an event made with new.
    ug_event_pool* pool = nullptr;
};

// Note events carry the velocity as a plain number in the payload field.
inline void* velocity_payload(int32_t velocity) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(velocity));
}
inline int32_t payload_velocity(const ug_event& e) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(e.payload));
}
