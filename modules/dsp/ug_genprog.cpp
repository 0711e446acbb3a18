/*
 * The trigger sends a test note and times its note-off; the analyser starts it through start_run
 * and records the answer into a ring. A timer event every 512 samples turns the latest 1024 into
 * one frame, and after 100 frames end_of_run chooses what follows. The first run is copied to the
 * reference store and leads straight into a clone run. Later runs end in wait, which starts the
 * next one when the clone is silent and done_ is clear.
 */
#include "modules/dsp/ug_genprog.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/container.h"
#include "document/cug.h"
#include "document/pin_types.h"
#include "engine/display_buffer.h"
#include "engine/midi_event.h"
#include "modules/dsp/real_fft.h"

namespace {
constexpr int kTestNote = 38;
constexpr int kTestVelocity = 100;
constexpr uint32_t kTestLength = 10000;
constexpr int32_t kSilence = 100;
}  // namespace

// ---- GenProg Trigger ---------------------------------------------------------------

void ug_genprog_trigger::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&out_original_, "MIDI Out(Original)", DR_OUT, DT_MIDI, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(&out_clone_, "MIDI Out(Clone)", DR_OUT, DT_MIDI, "", "", 0, ""));
}

uint32_t ug_genprog_trigger::genprog_trigger_note(int target, int note, int velocity, uint32_t duration) {
    last_note_ = note;
    // Set before output() is called, since output() chooses by target_. note_off reads target_ and
    // last_note_ again, so both must stay unchanged until the note ends; the test note lasts 10000
    // samples, well inside a run of 100 x 512 = 51200.
    target_ = target;
    output().push(MidiEvent{own_clock_, 0, midi_word(0x90, static_cast<uint8_t>(note & 0x7F),
                                                     static_cast<uint8_t>(velocity & 0x7F))});
    get_plug(target == 1 ? 0 : 1)->wake_downstream();
    timer_.post(own_clock_ + duration, 0);
    return own_clock_;
}

void ug_genprog_trigger::handle_event(ug_event* e) {
    if (unit_timer::is_timer_event(*e))
        note_off();
    else
        ug_base::handle_event(e);
}

void ug_genprog_trigger::note_off() {
    output().push(MidiEvent{own_clock_, 0, midi_word(0x80, static_cast<uint8_t>(last_note_ & 0x7F), 65)});
    get_plug(target_ == 1 ? 0 : 1)->wake_downstream();
}

// ---- GenProg ------------------------------------------------------------------------

ug_genprog::ug_genprog() {
    set_flag(UGF_VOICE_STOP);
    for (int i = 0; i < kPoints; ++i) {
        const double s = std::sin(i * std::numbers::pi / kPoints);
        window_[static_cast<size_t>(i)] = static_cast<float>(s * s);
    }
    band_map_.fill(-1);
}

void ug_genprog::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Original", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &original_));
    pin_list_add(list, InterfaceObject(nullptr, "Clone", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &clone_));
    pin_list_add(list, InterfaceObject(&mode_, "Mode", DR_PARAMETER, DT_ENUM, "0", "Program,Compare", 0, ""));
}

ug_genprog_trigger* ug_genprog::find_trigger() {
    auto* container = document_ ? dynamic_cast<CContainer*>(document_->GetParent()) : nullptr;
    if (!container) return nullptr;
    ug_genprog_trigger* found = nullptr;
    // The search does not stop at a match, so with several triggers in the container the last
    // child wins.
    for (CDocOb* child : container->children())
        if (auto* m = dynamic_cast<CUG*>(child))
            if (auto* t = dynamic_cast<ug_genprog_trigger*>(m->engine_object())) found = t;
    return found;
}

void ug_genprog::open() {
    ug_base::open();
    trigger_ = find_trigger();
    // start_run uses trigger_ without a check, so opening has to end here when there is none.
    if (!trigger_) {
        report_error("You need a 'GenProg Trigger unit' to trigger the two synths");
        set_sleep_routine();
        return;
    }
    ring_index_ = 0;
    frame_index_ = 0;
    // Bins at or below 0.5 Hz and below 40 Hz take no part; 256 bands run
    // logarithmically from 40 Hz to half the rate.
    const double fs = sample_rate();
    const double span = std::log2(fs / 2.0) - std::log2(40.0);
    for (int k = 0; k < kPoints / 2; ++k) {
        const double f = k * fs / kPoints;
        int16_t band = -1;
        if (f > 0.5) {
            // At 44100 Hz bin 1 (43.07 Hz) falls in band 2 and bin 2 (86.13 Hz) in band 31. Low
            // bins leave gaps that frame_analysis fills, while several high bins share one band.
            const int o = static_cast<int>(std::trunc(256.0 * (std::log2(f) - std::log2(40.0)) / span));
            if (o >= 0) band = static_cast<int16_t>(std::min(o, kBands - 1));
        }
        band_map_[static_cast<size_t>(k)] = band;
    }
    first_run_ = true;
    start_run(true);
}

void ug_genprog::start_run(bool reference) {
    done_ = 0;
    // Clearing keeps the previous run's tail out of the first frame. ring_index_ can stay where it
    // is, because a ring of zeros reads the same from any position.
    ring_.fill(0.0f);
    // Holds the address of the pin's buffer pointer, so record and wait fetch the current pointer
    // on each block.
    source_ = reference ? &original_ : &clone_;
    frame_index_ = 0;
    const uint32_t t = trigger_->genprog_trigger_note(reference ? 1 : 2, kTestNote, kTestVelocity, kTestLength);
    // Frames are timed from the note's own start. The first comes one hop in, so half of its
    // window is still the cleared ring.
    timer_.post(t + kHop, 0);
    set_block_routine(&ug_genprog::record);
}

void ug_genprog::handle_event(ug_event* e) {
    if (unit_timer::is_timer_event(*e))
        frame_analysis();
    else
        ug_base::handle_event(e);
}

void ug_genprog::on_gui_message(int32_t code, int32_t value) {
    if (code != 3) {
        ug_base::on_gui_message(code, value);
        return;
    }
    // Restarting the count makes wait hear a full 100 quiet samples after the message before it
    // plays the clone again.
    silence_countdown_ = kSilence;
    done_ = 0;
}

void ug_genprog::record(int offset, int count) {
    const float* x = *source_ + offset;
    for (int i = 0; i < count; ++i) {
        ring_[static_cast<size_t>(ring_index_)] = x[i];
        ring_index_ = (ring_index_ + 1) % kPoints;
    }
}

void ug_genprog::frame_analysis() {
    float* d = spectrum_.data();
    for (int i = 0; i < kPoints; ++i) {
        // ring_index_ points at the oldest sample, so reading from it puts the frame in time order
        // under the window. With a hop of half the length, the two window weights on a sample add
        // up to 1.
        d[2 * i] = ring_[static_cast<size_t>((ring_index_ + i) % kPoints)] * window_[static_cast<size_t>(i)];
        d[2 * i + 1] = 0.0f;
    }
    complex_fft(d, kPoints, 1);
    if (current_frames_) {
        // Worked out apart, then stored whole: the document may be painting
        // the store.
        float* frame = bands_.data();
        frame[0] = 0.0f;
        int band = -1;
        for (int k = 0; k < kPoints / 2; ++k) {
            const float power = d[2 * k] * d[2 * k] + d[2 * k + 1] * d[2 * k + 1];
            const int m = band_map_[static_cast<size_t>(k)];
            if (m < 0) continue;
            // The first bin to reach a new band spreads its power evenly over the bands skipped
            // since the last one: at 44100 Hz bin 2 gives 1/29 of its power to each of bands 3 to
            // 31. The map never falls as k rises, so the other branch means the same band again.
            if (m > band) {
                const float share = power / static_cast<float>(m - band);
                for (int b = band + 1; b <= m; ++b) frame[b] = share;
                band = m;
            } else {
                frame[band] += power;
            }
        }
        float* store = current_frames_ + frame_index_ * kBands;
        for (int b = 0; b < kBands; ++b) {
            // An amplitude of 0.0625 gives 1.0, and 6.25e-6 or less gives 0. The comparison below
            // also turns a NaN into 0.
            const float v = (10.0f * std::log10(16.0f * std::max(std::sqrt(frame[b]), 1e-11f)) + 40.0f) * 0.025f;
            display_store(store[b], v > 0.0f ? v : 0.0f);
        }
    }
    // frame_index_ stays below 100 while a store is addressed: at 100 no timer is posted, and
    // start_run sets it back to 0.
    if (++frame_index_ < kFrames)
        timer_.post(own_clock_ + kHop, 0);
    else
        end_of_run();
}

void ug_genprog::end_of_run() {
    if (!first_run_ && mode_ != MODE_COMPARE) {
        // The count first, then the request: the refresh that follows sees
        // this run finished.
        done_ = 1;
        finished_runs_.fetch_add(1);
        request_gui_update();
        set_block_routine(&ug_genprog::wait);
        return;
    }
    request_gui_update();
    if (first_run_) {
        if (current_frames_ && reference_frames_)
            for (int i = 0; i < kFrameStore; ++i) display_store(reference_frames_[i], current_frames_[i]);
        first_run_ = false;
        start_run(false);
    } else {
        // Compare mode arrives here with done_ still 0 from start_run, so wait needs silence alone
        // to replay.
        request_gui_update();
        set_block_routine(&ug_genprog::wait);
    }
}

void ug_genprog::wait(int offset, int count) {
    const float* x = *source_ + offset;
    for (int i = 0; i < count; ++i) {
        // Stops at 0, and a sample above 1e-6 in size starts the 100 again, so the quiet samples
        // must be consecutive. They may span blocks.
        silence_countdown_ = silence_countdown_ > 0 ? silence_countdown_ - 1 : 0;
        if (std::fabs(x[i]) > 1e-6f) silence_countdown_ = kSilence;
    }
    if (!done_ && silence_countdown_ < 1) start_run(false);
}
