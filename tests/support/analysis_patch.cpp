/*
 * Builds a patch document in which a trigger plays two identical synths, and checks the audio
 * rendered from it. The writer makes both synths with one helper, wires them and several other
 * modules to numbered outputs, and returns the document's bytes. The checker knows the outputs by
 * number alone: 0 reference, 1 clone, 2 Control Plugs, 3 Freq Response Test, 4 Thrasher. A change
 * to the wiring order therefore has to be made in both places.
 */
#include "tests/support/analysis_patch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tests/support/module_patch_check.h"
#include "tests/support/patch_frame.h"

namespace {

using Pin = PatchWriter::Pin;
using Module = PatchWriter::Module;

}  // namespace

// Makes one synth container and wires its inside. The returned pins are the partners of the two
// boundary pins, so the caller connects the box from outside. The box is not entered in a parent's
// module list here; the caller has to do that.
AnalysisSynth analysis_synth(PatchWriter& w, const char* title) {
    Module& box = w.container();
    box.title = title;
    box.pin("Polyphony").value = "4";
    Module& io = w.module("IO Mod");
    Module& notes = w.module("Midi to CV");
    Module& osc = w.module("Oscillator");
    Module& env = w.module("ADSR");
    Module& vca = w.module("VCA");
    vca.pin("Response Curve").value = "2";
    Pin& midi_inner = boundary_pin(box, io, "MIDI In", DR_OUT, DT_MIDI);
    Pin& audio_inner = boundary_pin(box, io, "Audio Out", DR_IN, DT_FSAMPLE);
    // Pitch drives the oscillator while the gate drives the envelope, whose output sets the VCA's
    // volume. The box keeps its own list of these wires.
    box.box->wires = {
        &w.connect(midi_inner, notes.pin("MIDI In")), &w.connect(notes.pin("Pitch"), osc.pin("Pitch")),
        &w.connect(notes.pin("Gate"), env.pin("Gate")), &w.connect(osc.pin("Audio Out"), vca.pin("Signal")),
        &w.connect(env.pin("Signal Out"), vca.pin("Volume")), &w.connect(vca.pin("Output"), audio_inner),
    };
    box.box->modules = {&vca, &env, &osc, &notes, &io};
    return {&box, midi_inner.partner, audio_inner.partner};
}

std::vector<uint8_t> write_analysis_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Analysis");
    std::vector<Pin*> out;
    for (int i = 0; i < kAnalysisPatchOutputs; ++i) out.push_back(&f.output());

    Module& trigger = f.add("GenProg Trigger");
    AnalysisSynth reference = analysis_synth(w, "Reference");
    AnalysisSynth clone = analysis_synth(w, "Clone");
    // analysis_synth leaves its box out of the patch's module list, so both are entered here.
    f.patch.box->modules.push_back(reference.box);
    f.patch.box->modules.push_back(clone.box);
    f.connect(trigger.pin("MIDI Out(Original)"), *reference.midi_in);
    f.connect(trigger.pin("MIDI Out(Clone)"), *clone.midi_in);
    Module& gp = f.add("GenProg");
    f.connect(*reference.audio_out, gp.pin("Original"));
    f.connect(*clone.audio_out, gp.pin("Clone"));
    f.connect(*reference.audio_out, *out[0]);
    f.connect(*clone.audio_out, *out[1]);

    Module& analyser = f.add("Freq Analyser");
    f.connect(*reference.audio_out, analyser.pin("Signal in"));

    Module& plugs = f.add("Control Plugs");
    // Drops the pins the module came with, leaving just the three added below.
    plugs.pins.clear();
    Pin& level = plugs.add_controled_pin(0, "Level", DR_OUT, DT_FSAMPLE);
    // 2 V comes out as a sample value of 0.2, which the checker expects on output 2.
    level.value = "2";
    Pin& watch = plugs.add_controled_pin(0, "Watch", DR_IN, DT_FSAMPLE);
    plugs.add_controled_pin(0, "Name", DR_IN, DT_TEXT).value = "text";
    f.connect(level, *out[2]);
    f.connect(*reference.audio_out, watch);

    Module& response = f.add("Freq Response Test");
    f.connect(*reference.audio_out, response.pin("Signal in"));
    f.connect(response.pin("Osc Freq"), *out[3]);

    // Scaler and the three modules after it stay unwired, so no output depends on them.
    f.add("Scaler");
    for (const char* retired : {"Switch", "Switch2", "Button"}) f.add(retired);
    Module& thrasher = f.add("Thrasher");
    f.connect(thrasher.pin("Freq"), *out[4]);

    return f.write(one_program_header("KvAn"));
}

namespace {

// The part of a signal between two times in seconds.
std::vector<float> slice(const std::vector<float>& x, double rate, double from, double to) {
    // Both bounds are cut to the signal's length, and the end is exclusive: at 44100 Hz, 0.02 to
    // 0.2 s gives samples 882 to 8819. The caller must keep from at or below to, and neither
    // negative.
    const size_t a = std::min(x.size(), static_cast<size_t>(from * rate));
    const size_t b = std::min(x.size(), static_cast<size_t>(to * rate));
    return std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(a), x.begin() + static_cast<std::ptrdiff_t>(b));
}

// An empty signal gives 0, which counts as silence below and fails a check for sound.
float peak(const std::vector<float>& x) {
    float p = 0.0f;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace

// Returns one line per mismatch, so an empty list means the render is as expected. A wrong output
// count or a short output ends the check at once, since the later steps index five channels and
// read up to 3 s.
std::vector<std::string> analysis_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate) {
    std::vector<std::string> out;
    char line[240];
    if (outputs.size() != static_cast<size_t>(kAnalysisPatchOutputs)) {
        std::snprintf(line, sizeof line, "%zu outputs, not %d", outputs.size(), kAnalysisPatchOutputs);
        out.push_back(line);
        return out;
    }
    for (const auto& x : outputs)
        if (x.size() < static_cast<size_t>(3.0 * rate)) {
            out.push_back("fewer than 3 s rendered");
            return out;
        }
    // The run length is fixed in samples, so its length in seconds, and every window built on it,
    // shifts with the rate.
    const double run = kGenProgRunSamples / rate;
    // Passes when the peak is at least 0.05 and the pitch lies within 2 percent of the note.
    auto sounds = [&](int channel, double from, double to, const char* what) {
        const std::vector<float> x = slice(outputs[static_cast<size_t>(channel)], rate, from, to);
        const double hz = crossing_pitch(x, rate);
        if (peak(x) < 0.05f || std::fabs(hz - kAnalysisNoteHz) > kAnalysisNoteHz * 0.02) {
            std::snprintf(line, sizeof line, "output %d, %s (%.2f .. %.2f s): peak %.3f, pitch %.2f Hz", channel, what,
                          from, to, peak(x), hz);
            out.push_back(line);
        }
    };
    auto silent = [&](int channel, double from, double to, const char* what) {
        const float p = peak(slice(outputs[static_cast<size_t>(channel)], rate, from, to));
        if (p > 1e-4f) {
            std::snprintf(line, sizeof line, "output %d, %s (%.2f .. %.2f s): peak %.5f, not silence", channel, what,
                          from, to, p);
            out.push_back(line);
        }
    };
    sounds(0, 0.02, 0.2, "the reference's note");
    // Leaves 0.05 s unjudged on either side of the run's end, so the changeover need not be sample
    // exact.
    silent(1, 0.0, run - 0.05, "the clone before the reference run ended");
    sounds(1, run + 0.05, run + 0.2, "the clone's first run");
    // The second clone run starts after the first one (and the document's
    // evaluation at an idle pass) once the clone has been silent.
    const std::vector<float> later = slice(outputs[1], rate, 2.0 * run + 0.05, 3.0);
    // Only the level is checked here, not the pitch. The window has to begin before 3.0 s, so run
    // must stay below 1.475 s.
    if (peak(later) < 0.05f) out.push_back("output 1: no second clone run after the first was evaluated");
    for (float v : slice(outputs[2], rate, 0.05, 3.0))
        if (v != 0.2f) {
            std::snprintf(line, sizeof line, "output 2 (Control Plugs, 2 V): %.6f", v);
            out.push_back(line);
            // One line is enough; a constant that is off would otherwise add one for each sample.
            break;
        }
    silent(3, 0.0, 3.0, "Freq Response Test");
    silent(4, 0.0, 3.0, "Thrasher");
    return out;
}
