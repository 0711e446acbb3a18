#pragma once
// Timed events passed between host and plug-in (effProcessEvents one way,
// audioMasterProcessEvents the other).
#include <cstddef>
#include <cstdint>

enum VstEventType : int32_t {
    kVstMidiType = 1,
    kVstAudioType = 2,
    kVstVideoType = 3,
    kVstParameterType = 4,
    kVstTriggerType = 5,
    kVstSysExType = 6,
};

// Header every event starts with; byteSize counts the bytes after type and
// byteSize themselves.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;  // sample of the current block
    int32_t flags;
    char data[16];
};

enum VstMidiEventFlags : int32_t {
    kVstMidiEventIsRealtime = 1 << 0,
};

struct VstMidiEvent {
    int32_t type;         // kVstMidiType
    int32_t byteSize;     // 24
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];     // status, data 1, data 2, 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent {
    int32_t type;  // kVstSysExType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    intptr_t resvd1;
    char* sysexDump;
    intptr_t resvd2;
};

// A block of event pointers; the array really holds numEvents entries (the
// record is allocated longer than its declared two).
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

// The record's pointer array as a plain pointer (it is longer than declared).
inline VstEvent** vst_event_list(VstEvents* events) { return events->events; }

// Bytes a VstEvents record needs for `count` event pointers.
constexpr size_t vst_events_bytes(size_t count) {
    return offsetof(VstEvents, events) + (count < 2 ? 2 : count) * sizeof(VstEvent*);
}

static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
#if INTPTR_MAX == INT64_MAX
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
#else
static_assert(offsetof(VstEvents, events) == 8);
static_assert(sizeof(VstMidiSysexEvent) == 32);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 24);
#endif
