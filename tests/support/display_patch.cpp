#include "tests/support/display_patch.h"

#include <cmath>

#include "common/conversions.h"
#include "document/module_registry.h"
#include "modules/dsp/schmitt_trigger.h"
#include "tests/support/module_patch_check.h"
#include "tests/support/patch_frame.h"

const DisplayPatchChannel kDisplayPatchChannels[kDisplayPatchOutputs] = {
    {"tone through the monitor", 1000.0}, {"clipped and quantised saw", 440.0}, {"comparator", 440.0},
    {"sample and hold", 55.0},            {"peak follower ripple", 110.0},      {"switch, chosen output", 440.0},
    {"switch, deselected output", 0.0},   {"many to one switch", 1000.0},       {"retired switch name", 440.0},
};

namespace {
// "Pitch" volts of a frequency (5 V = 440 Hz, one volt an octave).
std::string pitch_of(double hz) {
    return double_to_fixed_text(5.0 + std::log2(hz / 440.0), 6);
}
}  // namespace

std::vector<uint8_t> write_display_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Displays");
    std::vector<PatchWriter::Pin*> out;
    for (int i = 0; i < kDisplayPatchOutputs; ++i) out.push_back(&f.output());

    PatchWriter::Pin& tone = f.add("1 KHz Tone").pin("Signal Out");
    PatchWriter::Module& saw_osc = f.add("Oscillator", "Saw");
    PatchWriter::Pin& saw = saw_osc.pin("Audio Out");
    PatchWriter::Module& sine_osc = f.add("Oscillator", "Slow Sine");
    sine_osc.pin("Waveform").value = "0";
    sine_osc.pin("Pitch").value = pitch_of(55.0);
    PatchWriter::Pin& sine = sine_osc.pin("Audio Out");

    // 0: the tone through the monitor; the meters and the scope watch it.
    PatchWriter::Module& monitor = f.add("Monitor");
    monitor.pin("Print Input Stat Changes").value = "1";
    f.connect(tone, monitor.pin("Signal in"));
    f.connect(monitor.pin("Signal Out"), *out[0]);
    for (const char* meter : {"Peak Meter", "LED Indicator", "Volt Meter"}) {
        PatchWriter::Module& m = f.add(meter);
        if (std::string(meter) == "Volt Meter") m.pin("Mode").value = "1";
        f.connect(tone, m.pin("Signal in"));
    }
    PatchWriter::Module& scope = f.add("Scope");
    f.connect(tone, scope.pin("Signal A"));
    f.connect(saw, scope.pin("Signal B"));
    f.add("MIDI Monitor");
    PatchWriter::Module& command = f.add("OS Command");
    command.pin("Command").value = "never run";

    // 1: clipper and quantiser.
    PatchWriter::Module& clip = f.add("Clipper");
    clip.pin("Hi Limit").value = "2";
    clip.pin("Lo Limit").value = "-2";
    PatchWriter::Module& quant = f.add("Quantiser");
    f.connect(saw, clip.pin("Signal In"));
    f.connect(clip.pin("Signal Out"), quant.pin("Signal In"));
    f.connect(quant.pin("Signal Out"), *out[1]);

    // 2: comparator; 3: sample and hold on its rises.
    PatchWriter::Module& cmp = f.add("Comparator");
    cmp.pin("Input B").value = "0";
    f.connect(saw, cmp.pin("Input A"));
    f.connect(cmp.pin("Output"), *out[2]);
    PatchWriter::Module& hold = f.add("Sample and Hold");
    f.connect(sine, hold.pin("Audio"));
    f.connect(cmp.pin("Output"), hold.pin("Hold"));
    f.connect(hold.pin("Output"), *out[3]);

    // 4: peak follower.
    PatchWriter::Module& follow = f.add("Peak Follower");
    follow.pin("Attack").value = "1";
    follow.pin("Decay").value = "3";
    f.connect(sine, follow.pin("Signal in"));
    f.connect(follow.pin("Signal Out"), *out[4]);

    // 5, 6: one input to two outputs.
    PatchWriter::Module& sw = f.add("Switch (1->Many)");
    sw.pin("Choice").value = "1";
    f.connect(saw, sw.pin("Input"));
    PatchWriter::Pin& a = sw.pin("Spare Output");
    PatchWriter::Pin& b = sw.add_copy(a);
    sw.add_copy(b);
    f.connect(b, *out[5]);
    f.connect(a, *out[6]);

    // 7: two inputs to one output.
    PatchWriter::Module& sw2 = f.add("Switch (Many->1)");
    PatchWriter::Pin& in0 = sw2.pin("Spare Input");
    PatchWriter::Pin& in1 = sw2.add_copy(in0);
    sw2.add_copy(in1);
    f.connect(tone, in0);
    f.connect(saw, in1);
    f.connect(sw2.pin("Output"), *out[7]);

    // 8: the retired name of the first switch.
    PatchWriter::Module& z = f.add("Z-Filter obsolete");
    f.connect(saw, z.pin("Input"));
    PatchWriter::Pin& z0 = z.pin("Spare Output");
    z.add_copy(z0);
    f.connect(z0, *out[8]);

    return f.write(one_program_header("KvDp"));
}

std::vector<uint8_t> write_os_command_patch(const std::string& command_text) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Command");
    PatchWriter::Pin& out = f.output();
    PatchWriter::Module& lfo = f.add("Oscillator", "Trigger");
    lfo.pin("Pitch").value = pitch_of(2.0);
    PatchWriter::Module& command = f.add("OS Command");
    command.pin("Command").value = command_text;
    f.connect(lfo.pin("Audio Out"), command.pin("Trigger in"));
    f.connect(lfo.pin("Audio Out"), out);
    return f.write(one_program_header("KvOc"));
}

std::vector<std::string> display_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate) {
    std::vector<OutputTone> tones;
    for (const DisplayPatchChannel& c : kDisplayPatchChannels) tones.push_back({c.what, c.hz});
    return output_tone_mismatches(outputs, rate, tones);
}

int os_command_trigger_count(const std::vector<float>& trigger) {
    bool high = false;
    int rises = 0;
    for (float v : trigger) rises += schmitt_trigger_rose(v, high) ? 1 : 0;
    return rises;
}
