#pragma once
// The VST 2 records that cross the host boundary with events and time
// information. Layouts follow the published binary interface (natural
// alignment, 32-bit ints, pointer-sized reserved words); no Windows header
// is needed.
#include <cstdint>

namespace vst {

constexpr int32_t kMidiEventType = 1;
constexpr int32_t kSysexEventType = 6;

// Generic event header; every event record starts with it.
struct Event {
    int32_t type;
    int32_t byte_size;     // size of the whole record minus 8
    int32_t delta_frames;  // sample offset inside the current host block
    int32_t flags;
    char data[16];
};

struct MidiEvent {
    int32_t type;          // kMidiEventType
    int32_t byte_size;
    int32_t delta_frames;
    int32_t flags;
    int32_t note_length;
    int32_t note_offset;
    char midi_data[4];     // status, data 1, data 2, 0
    char detune;
    char note_off_velocity;
    char reserved1;
    char reserved2;
};

// Event list header; `events` continues past its declared two entries.
struct Events {
    int32_t num_events;
    intptr_t reserved;
    Event* events[2];
};

// Time information flag bits.
constexpr int32_t kTimeTransportChanged = 0x1;
constexpr int32_t kTimeTransportPlaying = 0x2;
constexpr int32_t kTimeNanosValid = 0x100;
constexpr int32_t kTimePpqPosValid = 0x200;
constexpr int32_t kTimeTempoValid = 0x400;
constexpr int32_t kTimeBarsValid = 0x800;
constexpr int32_t kTimeCyclePosValid = 0x1000;
constexpr int32_t kTimeSigValid = 0x2000;
constexpr int32_t kTimeSmpteValid = 0x4000;
constexpr int32_t kTimeClockValid = 0x8000;

struct TimeInfo {
    double sample_pos;
    double sample_rate;
    double nano_seconds;
    double ppq_pos;
    double tempo;
    double bar_start_pos;
    double cycle_start_pos;
    double cycle_end_pos;
    int32_t time_sig_numerator;
    int32_t time_sig_denominator;
    int32_t smpte_offset;
    int32_t smpte_frame_rate;
    int32_t samples_to_next_clock;
    int32_t flags;
};

static_assert(sizeof(Event) == 32, "event header is 32 bytes");
static_assert(sizeof(MidiEvent) == 32, "MIDI event record is 32 bytes");
static_assert(sizeof(TimeInfo) == 88, "time information record is 88 bytes");

}  // namespace vst
