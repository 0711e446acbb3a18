#pragma once
// A Standard MIDI File in memory, walked tick by tick: all tracks at once,
// running status, system-exclusive and meta events skipped, tempo from the
// file's tempo events (unless ignored) or from the caller, and a MIDI clock
// every 1/24 of a quarter note. Each step hands out the words due at its
// tick and tells how many samples later the next step is due.
//
// Every read is bounded by its track's end: a length or a variable-length
// number that runs past it ends the track there. The file's problems are
// found when it is loaded (one flag each) so that playing never reports.
#include <cstddef>
#include <cstdint>
#include <vector>

class smf_sequence {
public:
    static constexpr int kMaxTracks = 50;

    enum load_result : int {
        SMF_LOADED = 0,
        SMF_NOT_SMF = 1,       // no "MThd" header
        SMF_NO_DIVISION = 2,   // a time division of 0
    };
    // Problems of a loaded file, one bit each.
    enum problem : uint32_t {
        SMF_TOO_MANY_TRACKS = 0x1,   // only the first 50 play
        SMF_UNKNOWN_CHUNK = 0x2,     // a chunk other than "MTrk" was skipped
        SMF_MISSING_TRACKS = 0x4,    // fewer tracks than the header announces
        SMF_DAMAGED_TRACK = 0x8,     // a track is cut short inside an event
    };

    // Receives the words of a step.
    class output {
    public:
        virtual ~output() = default;
        virtual void smf_push(uint32_t word) = 0;
    };

    struct step_result {
        bool ended = false;     // every track has ended and no loop follows
        uint32_t delay = 0;     // samples to the next step (when not ended)
    };

    // Takes the file's bytes. Afterwards the tracks are rewound and the
    // tempo is 120 bpm at `sample_rate`.
    load_result smf_load(std::vector<uint8_t> file, double sample_rate);
    uint32_t problems() const { return problems_; }

    // Every track back to its start, tick 0.
    void smf_rewind_tracks();
    // Limited to 10 .. 300 bpm; a file timed in SMPTE frames keeps its own
    // rate.
    void smf_set_tempo(double bpm);
    // The step at the current tick: the clock byte when due, the events of
    // every track due at the tick, the loop or the end, and the time to the
    // next step.
    step_result smf_play_step(output& out);

    void set_ignore_tempo(bool ignore) { ignore_tempo_ = ignore; }
    void set_loop(bool loop) { loop_ = loop; }

    int track_count() const { return track_count_; }
    int division() const { return division_; }
    bool smpte() const { return smpte_; }
    int32_t ticks_per_clock() const { return ticks_per_clock_; }
    double samples_per_tick() const { return samples_per_tick_; }
    uint64_t current_tick() const { return current_tick_; }
    bool loaded() const { return loaded_; }

private:
    struct track {
        size_t position = 0;
        size_t start = 0;
        size_t end = 0;
        uint8_t running_status = 0;
        uint8_t running_channel = 0;
        uint64_t next_tick = 0;
        bool ended() const { return position >= end; }
    };

    // Reads a variable-length number of at most 4 bytes before `end`;
    // false (the position unchanged) when it runs past it.
    bool read_vlq(size_t& position, size_t end, uint32_t& value) const;
    // Handles one event at the track's position; false when the track was
    // cut inside it (the track then ends).
    bool play_event(track& t, output* out);
    // Walks every track once without output to find damaged ones.
    void check_tracks();
    void find_tracks(uint32_t announced);

    std::vector<uint8_t> file_;
    track tracks_[kMaxTracks];
    int track_count_ = 0;
    int division_ = 0;             // ticks per quarter note (or per second for SMPTE)
    bool smpte_ = false;
    int32_t ticks_per_clock_ = 4;
    double sample_rate_ = 44100.0;
    double samples_per_tick_ = 1.0;
    double tick_fraction_ = 0.0;
    uint64_t current_tick_ = 0;
    uint64_t next_step_tick_ = 0;
    uint64_t next_clock_tick_ = 0;
    bool ignore_tempo_ = false;
    bool loop_ = false;
    bool loaded_ = false;
    uint32_t problems_ = 0;
};
