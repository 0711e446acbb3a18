#pragma once
// "GenProg" and "GenProg Trigger": a sound-matching optimiser. The trigger
// plays one test note on either of its two MIDI outputs, one wired to a
// reference synth and one to a clone whose parameters are searched. The
// GenProg unit records the answer of each ("Original" for the reference,
// "Clone" for the clone), turns it into 100 spectral frames of 256
// log-spaced bands (40 Hz up to half the rate) and writes them into the
// frame stores its document owns: the reference once, then one run of the
// clone per candidate (the document may paint them meanwhile: each value
// is stored whole, engine/display_buffer.h). After each clone run the document scores it, puts
// the next candidate into the clone's parameters and sends message 3; the
// unit waits (polling once per block, it never sleeps on the audio thread)
// until the clone has been silent for 100 samples and plays the next run.
// In "Compare" mode it replays the clone as soon as it is silent.
//
// Without a "GenProg Trigger" in its container the unit reports it once and
// stays idle; nothing else of the engine stops.
#include <array>
#include <atomic>
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_base.h"
#include "engine/unit_timer.h"

class ug_genprog_trigger : public ug_base {
public:
    ug_genprog_trigger() { set_block_routine(&ug_base::no_op_routine); }
    ug_base* create() override { return new ug_genprog_trigger(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void handle_event(ug_event* e) override;

    // Plays `note` on output `target` (1 the reference, else the clone)
    // at the trigger's clock, and its note-off `duration` samples later;
    // answers the note's time.
    uint32_t genprog_trigger_note(int target, int note, int velocity, uint32_t duration);

private:
    void note_off();
    midi_output& output() { return target_ == 1 ? out_original_ : out_clone_; }

    midi_output out_original_;
    midi_output out_clone_;
    int last_note_ = 0;
    int target_ = 1;
    unit_timer timer_{this};
};

class ug_genprog : public ug_base {
public:
    static constexpr int kFrames = 100;
    static constexpr int kBands = 256;
    static constexpr int kFrameStore = kFrames * kBands;
    static constexpr int kPoints = 1024;
    static constexpr int kHop = 512;
    enum mode_type : int16_t { MODE_PROGRAM = 0, MODE_COMPARE = 1 };

    ug_genprog();
    ug_base* create() override { return new ug_genprog(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_gui_message(int32_t code, int32_t value) override;
    void handle_event(ug_event* e) override;

    // The document's two frame stores (kFrameStore floats each).
    void set_frame_stores(float* current, float* reference) {
        current_frames_ = current;
        reference_frames_ = reference;
    }

    void record(int offset, int count);
    void wait(int offset, int count);
    void frame_analysis();

    // Clone runs finished in Program mode, each waiting for message 3 (the
    // document's count to react to).
    uint32_t finished_runs() const { return finished_runs_.load(); }
    bool waiting_for_document() const { return done_ != 0; }
    bool reference_taken() const { return !first_run_; }
    const std::array<int16_t, kPoints / 2>& band_map() const { return band_map_; }
    ug_genprog_trigger* trigger() const { return trigger_; }

private:
    void start_run(bool reference);
    void end_of_run();
    ug_genprog_trigger* find_trigger();

    std::array<float, kPoints> ring_{};
    int ring_index_ = 0;
    float* current_frames_ = nullptr;
    float* reference_frames_ = nullptr;
    uint8_t done_ = 0;
    int16_t mode_ = MODE_PROGRAM;
    int32_t silence_countdown_ = 0;
    bool first_run_ = true;
    int frame_index_ = 0;
    float* original_ = nullptr;
    float* clone_ = nullptr;
    float* const* source_ = nullptr;
    std::array<float, 2 * kPoints> spectrum_{};  // interleaved, for the transform
    std::array<float, kBands> bands_{};          // one frame's band powers
    std::array<float, kPoints> window_{};
    ug_genprog_trigger* trigger_ = nullptr;
    std::array<int16_t, kPoints / 2> band_map_{};
    std::atomic<uint32_t> finished_runs_{0};
    unit_timer timer_{this};
};
