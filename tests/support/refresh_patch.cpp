#include "tests/support/refresh_patch.h"

#include <cmath>
#include <string>

#include "common/conversions.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tests/support/analysis_patch.h"
#include "tests/support/patch_frame.h"
#include "tests/support/sf2_writer.h"
#include "tests/support/vst_patch.h"

namespace {

using Pin = PatchWriter::Pin;
using Module = PatchWriter::Module;

constexpr const char* kBankName = "refresh.sf2";

// Program 0 of bank 0 plays keys 0-59 from a looped RAM sine and keys
// 60-127 from a ROM sample; program 1 is the sine alone, on bank 0 and on
// the drum bank 128.
std::vector<uint8_t> write_bank() {
    Sf2Bank bank;
    Sf2Sample sine = Sf2Sample::sine("sine", 441, 10, 69);
    sine.loop_end = 441;
    const int ram = bank.add_sample(sine);
    Sf2Sample rom = Sf2Sample::sine("rom", 100, 1, 60);
    rom.type = 0x8001;  // ROM, mono
    const int rom_sample = bank.add_sample(rom);
    const int split = bank.add_instrument(
        "Split", {{{gen_range(43, 0, 59), gen(54, 1), gen_sample(ram)}}, {{gen_range(43, 60, 127), gen_sample(rom_sample)}}});
    const int plain = bank.add_instrument("Sine", {{{gen(54, 1), gen_sample(ram)}}});
    bank.add_preset("Split", 0, 0, {{{gen_instrument(split)}}});
    bank.add_preset("Sine", 1, 0, {{{gen_instrument(plain)}}});
    bank.add_preset("Drums", 0, 128, {{{gen_instrument(plain)}}});
    return bank.write();
}

PatchWriter::SequencerStep step(int32_t note, bool slide = false) {
    PatchWriter::SequencerStep s;
    s.note = note;
    s.slide = slide;
    return s;
}

// A container of 8 voices holding the "Soundfont Player"; its MIDI input
// and two audio outputs are the container's pins.
struct Player {
    Module* box;
    Pin* midi_in;
    Pin* left;
    Pin* right;
};

Player player(PatchWriter& w) {
    Module& box = w.container();
    box.title = "Voices";
    box.pin("Polyphony").value = "8";
    Module& io = w.module("IO Mod");
    Module& sf = w.module("Soundfont Player");
    sf.control->texts = {kBankName};
    Pin& midi = boundary_pin(box, io, "MIDI In", DR_OUT, DT_MIDI, "0");
    Pin& left = boundary_pin(box, io, "Left Out", DR_IN, DT_FSAMPLE);
    Pin& right = boundary_pin(box, io, "Right Out", DR_IN, DT_FSAMPLE);
    box.box->wires = {&w.connect(midi, sf.pin("MIDI In")), &w.connect(sf.pin("Left Out"), left),
                      &w.connect(sf.pin("Right Out"), right)};
    box.box->modules = {&sf, &io};
    return {&box, midi.partner, left.partner, right.partner};
}

std::string pitch_of(double hz) {
    return double_to_fixed_text(5.0 + std::log2(hz / 440.0), 6);
}

}  // namespace

std::vector<uint8_t> write_refresh_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Refresh");
    std::vector<Pin*> out;
    for (int i = 0; i < kRefreshPatchOutputs; ++i) out.push_back(&f.output());

    // The player, fed by the host and the three sequencers.
    Player voices = player(w);
    f.add(*voices.box);
    f.connect(f.midi_input(), *voices.midi_in);
    f.connect(*voices.left, *out[0]);

    Module& song = f.add("Step Sequencer", "Song");
    song.sequencer->bpm = 300.0f;
    song.sequencer->song_mode = true;
    song.sequencer->song.clear();
    for (int bar = 0; bar < 99; ++bar) song.sequencer->song.push_back(1 + bar % 2);
    song.sequencer->steps[1] = {step(48)};
    song.sequencer->steps[2] = {step(72, true)};
    Module& pattern = f.add("Step Sequencer", "Pattern");
    pattern.sequencer->bpm = 300.0f;
    pattern.sequencer->current_pattern = 3;
    pattern.sequencer->steps[3] = {step(55), step(-1), step(67, true)};
    Module& drums = f.add("Drum Sequencer");
    drums.sequencer->bpm = 300.0f;
    Module& midi_monitor = f.add("MIDI Monitor");
    for (Module* seq : {&song, &pattern, &drums}) {
        f.connect(seq->pin("MIDI Out"), *voices.midi_in);
        f.connect(seq->pin("MIDI Out"), midi_monitor.pin("MIDI In"));
    }
    f.connect(pattern.pin("MIDI Out"), f.midi_output());

    // The oscillator: a gate at 8 Hz, the pitch clipped to 4..6 V from a
    // 0.3 Hz sine (keys 57 to 69, RAM below 60 and ROM above).
    Module& osc = f.add("Soundfont Oscillator");
    osc.control->texts = {kBankName};
    Module& gate = f.add("Oscillator", "Gate");
    gate.pin("Waveform").value = "4";
    gate.pin("Pitch").value = pitch_of(8.0);
    Module& sweep = f.add("Oscillator", "Sweep");
    sweep.pin("Waveform").value = "0";
    sweep.pin("Pitch").value = pitch_of(0.3);
    Module& clip = f.add("Clipper");
    clip.pin("Hi Limit").value = "6";
    clip.pin("Lo Limit").value = "4";
    f.connect(sweep.pin("Audio Out"), clip.pin("Signal In"));
    f.connect(clip.pin("Signal Out"), osc.pin("Pitch"));
    f.connect(gate.pin("Audio Out"), osc.pin("Gate"));
    f.connect(osc.pin("Left (mono)"), *out[1]);

    // The displays, on the player's output.
    Pin& sound = *voices.left;
    for (const char* type : {"LED Indicator", "Peak Meter", "Volt Meter", "Freq Analyser", "Freq Response Test"}) {
        Module& m = f.add(type);
        if (std::string(type) == "Volt Meter") m.pin("Mode").value = "1";
        f.connect(sound, m.pin("Signal in"));
    }
    Module& level = f.add("Patch Parameter - Level Out", "Level");
    level.control->doubles = {0.0};
    f.connect(sound, level.pin("Signal in"));
    Module& scope = f.add("Scope");
    f.connect(sound, scope.pin("Signal A"));
    f.connect(osc.pin("Left (mono)"), scope.pin("Signal B"));
    Module& monitor = f.add("Monitor");
    monitor.pin("Print Input Stat Changes").value = "1";
    f.connect(sound, monitor.pin("Signal in"));
    Module& plugs = f.add("Control Plugs");
    plugs.pins.clear();
    Pin& watch = plugs.add_controled_pin(0, "Watch", DR_IN, DT_FSAMPLE);
    f.connect(sound, watch);

    // GenProg between two synths that its trigger plays.
    Module& trigger = f.add("GenProg Trigger");
    AnalysisSynth reference = analysis_synth(w, "Reference");
    AnalysisSynth clone = analysis_synth(w, "Clone");
    f.add(*reference.box);
    f.add(*clone.box);
    f.connect(trigger.pin("MIDI Out(Original)"), *reference.midi_in);
    f.connect(trigger.pin("MIDI Out(Clone)"), *clone.midi_in);
    Module& genprog = f.add("GenProg");
    f.connect(*reference.audio_out, genprog.pin("Original"));
    f.connect(*clone.audio_out, genprog.pin("Clone"));

    // A hosted plug-in that automates a parameter from its audio call while
    // the gate is high; its document takes the change at the refresh.
    VstStateFields callback;
    callback.name = kRefreshPatchPlugin;
    callback.chunk_flag = 1;
    callback.parameter_count = 2;
    callback.program_count = 4;
    callback.program_names = {"C0", "C1", "C2", "C3"};
    Module& hosted = vst_module(w, f, callback, "Hosted");
    f.connect(gate.pin("Audio Out"), hosted.pin("Signal in"));

    DocumentHeader h;
    h.id = "KvRf";
    h.program_count = 1;
    h.plugin_flags = 3;
    h.copy_hosted = 0;
    h.files.push_back({kBankName, write_bank()});
    h.files.push_back({kRefreshPatchPlugin, test_vst_bytes(kRefreshPatchPlugin)});
    return f.write(h);
}
