#pragma once
// The engine unit of "Step Sequencer" and "Drum Sequencer": plays the bars
// its document renders, tick by tick (24 ticks a beat, 6 a step), on
// "MIDI Out" with a MIDI clock message every tick. It runs on its own clock
// or follows an external MIDI clock on "MIDI In"; note ons on "MIDI In"
// transpose the notes started afterwards; in song mode it walks the song,
// one pattern a bar.
//
// Every note on that goes out is remembered with the transpose it started
// with, per instance, so each note off ends exactly one sounding instance
// and no note off goes out for a note that is not sounding.
//
// The unit plays the sequence its document hands over (step_seq_image.h):
// a new one's tempo counts from the next tick, its bars from the next bar
// start. A unit that was handed none plays its document directly.
//
// Each of the two bar buffers remembers the renderings it was copied from,
// so a bar start reuses a buffer only while its pattern is unchanged since:
// in a song that alternates patterns, every later bar of an edited pattern
// plays the edit.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/handed_over.h"
#include "engine/midi_ring.h"
#include "engine/ug_control.h"
#include "engine/ug_event_pool.h"
#include "modules/midi/midi_bar.h"
#include "modules/midi/step_seq_image.h"

class step_seq_document;

class ug_step_sequencer : public ug_control {
public:
    static constexpr int32_t kTicksPerStep = 6;
    static constexpr int32_t kSongLength = 100;
    // Instances of one untransposed note that may sound at once.
    static constexpr int kMaxInstances = 4;

    ug_step_sequencer();
    ~ug_step_sequencer() override;

    ug_base* create() override { return new ug_step_sequencer(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void process_with_events(int n) override;
    void handle_event(ug_event* e) override;

    // GUI thread: the sequence to play from now on; voice clones play
    // their original's.
    void take_sequence(std::unique_ptr<const step_seq_image> image);
    const handed_over<step_seq_image>& handed_sequence() const;

    // BPM limited to 1..300; samples per tick := rate / (BPM x 0.4).
    void step_seq_set_tempo(float bpm);
    // Playing the document directly: its patterns changed, and every bar
    // from the next start on is rendered again.
    void mark_bar_stale() { document_edits_.fetch_add(1, std::memory_order_relaxed); }

    // Read by the document's refresh on the GUI thread.
    int32_t beat_indicator() const { return beat_.load(std::memory_order_relaxed); }
    int32_t song_bar() const { return bar_.load(std::memory_order_relaxed); }

    // The "Sync" (0 internal, 1 MIDI In) and "Channel" pin values.
    void set_sync(int16_t s) { sync_ = s; }
    void set_channel(int16_t c) { channel_ = c; }

    // For tests and benchmarks.
    float samples_per_tick() const { return samples_per_tick_; }
    int32_t tick() const { return tick_; }
    int sounding_count() const;
    midi_output& midi_out() { return midi_out_; }

    // One tick; scheduled by itself, or one per external clock message.
    void step_seq_tick();

private:
    struct bar_reader {
        const MidiBar* bar = nullptr;
        size_t next = 0;        // index of the next event
        int32_t waited = 0;     // ticks since the previous event
        bool pending() const { return bar && next < bar->size(); }
        void start(const MidiBar* b) {
            bar = b;
            next = 0;
            waited = 0;
        }
    };
    struct sounding_note {
        int32_t transposes[kMaxInstances];
        int32_t count = 0;
    };

    step_seq_document* sequence() const;
    // The tempo of a sequence handed over since the last look.
    void follow_sequence();
    void step_seq_next_bar();
    // `source`: the serial of the renderings `s` copies from.
    template <class Sequence>
    void start_bar(Sequence& s, uint64_t source);
    void step_seq_on_midi(uint32_t word);
    void step_seq_rewind();
    void step_seq_all_notes_off();
    void step_seq_send_system(uint32_t word);
    void schedule_tick(uint32_t time);
    void play_due(bar_reader& r, int32_t out_channel);
    void send_word(uint32_t word, int32_t out_channel);
    void note_on(int32_t note, int32_t velocity, int32_t out_channel);
    void note_off(int32_t note, int32_t velocity, int32_t out_channel);
    void push(uint32_t word);
    void wake_receivers();
    void set_beat(int32_t value);

    float bpm_ = 120.0f;
    int16_t sync_ = 0;
    int16_t channel_ = -1;
    // Written here, read by the document's refresh.
    std::atomic<int32_t> bar_{0};
    std::atomic<int32_t> beat_{0};
    int32_t tick_ = 0;
    bool song_ended_ = false;
    bool song_started_ = false;
    bool external_running_ = false;
    MidiBar bars_[2];
    MidiBar* current_ = &bars_[0];
    bar_reader readers_[2];
    bar_reader* active_ = &readers_[0];
    // Bumped by the GUI thread; read at bar starts.
    std::atomic<uint32_t> document_edits_{0};
    float samples_per_tick_ = 44100.0f / 48.0f;
    float fraction_ = 0.0f;
    int32_t transpose_ = 0;
    sounding_note sounding_[128];
    midi_output midi_out_;
    midi_input midi_in_;
    ug_event_pool tick_events_{4};
    handed_over<step_seq_image> sequence_;
    uint64_t seen_image_ = 0;  // serial of the image last followed
};
