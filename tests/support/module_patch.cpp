#include "tests/support/module_patch.h"

#include "document/module_registry.h"
#include "tests/support/patch_frame.h"

const ModulePatchChannel kModulePatchChannels[kModulePatchOutputs] = {
    {"step counter and echo loop", 220.0}, {"step counter, second output", 220.0},
    {"phase distortion and envelope", 440.0}, {"binary counter through Delay2", 110.0},
    {"XOR and monostable", 110.0},         {"OR and Step Counter2", 55.0},
    {"NOR and shift register", 55.0},      {"NAND and decade counter", 11.0},
};

std::vector<uint8_t> write_module_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Modules");
    std::vector<PatchWriter::Pin*> out;
    for (int i = 0; i < kModulePatchOutputs; ++i) out.push_back(&f.output());

    PatchWriter::Module& osc = f.add("Oscillator", "Clock");
    PatchWriter::Pin& clock = osc.pin("Audio Out");

    // 0, 1: step counter and the echo loop.
    PatchWriter::Module& gate = f.add("AND Gate");
    f.connect(clock, gate.pin("Input"));
    PatchWriter::Module& steps = f.add("Step Counter");
    f.connect(gate.pin("Output"), steps.pin("Clock"));
    PatchWriter::Pin& step0 = steps.pin("Out");
    PatchWriter::Pin& step1 = steps.add_copy(step0);
    steps.add_copy(step1);
    PatchWriter::Module& delay = f.add("Delay");
    delay.pin("Delay Time (secs)").value = "0.01";
    PatchWriter::Module& echo = f.add("Level Adj", "Echo Gain");
    echo.pin("Input 2").value = "2.5";
    PatchWriter::Module& feedback = f.add("Feedback Delay");
    f.connect(step0, delay.pin("Signal In"));
    f.connect(delay.pin("Signal Out"), echo.pin("Input 1"));
    f.connect(echo.pin("Output"), feedback.pin("Audio In"));
    f.connect(feedback.pin("Audio Out"), delay.pin("Signal In"));
    f.connect(delay.pin("Signal Out"), *out[0]);
    f.connect(step1, *out[1]);

    // 2: phase distortion through the envelope.
    PatchWriter::Module& pd = f.add("Phase Dist Osc");
    PatchWriter::Module& env = f.add("Multistage Env");
    PatchWriter::Module& vca = f.add("VCA");
    vca.pin("Response Curve").value = "2";
    f.connect(pd.pin("Audio Out"), vca.pin("Signal"));
    f.connect(env.pin("Signal Out"), vca.pin("Volume"));
    f.connect(vca.pin("Output"), *out[2]);

    // 3: binary counter through Delay2.
    PatchWriter::Module& invert = f.add("NOT Gate");
    f.connect(clock, invert.pin("Signal in"));
    PatchWriter::Module& bits = f.add("Binary Counter");
    f.connect(invert.pin("Signal Out"), bits.pin("Clock"));
    PatchWriter::Module& delay2 = f.add("Delay2");
    delay2.pin("Delay Time (secs)").value = "0.005";
    f.connect(bits.pin("B1"), delay2.pin("Signal In"));
    f.connect(delay2.pin("Signal Out"), *out[3]);

    // 4 to 7: a gate of B0 and B1 each.
    auto two_bit_gate = [&](const char* type) -> PatchWriter::Module& {
        PatchWriter::Module& g = f.add(type);
        PatchWriter::Pin& a = g.pin("Input");
        PatchWriter::Pin& b = g.add_copy(a);
        g.add_copy(b);
        f.connect(bits.pin("B0"), a);
        f.connect(bits.pin("B1"), b);
        return g;
    };
    PatchWriter::Module& pulse = f.add("Monostable");
    pulse.pin("Pulse Length").value = "0.05";
    f.connect(two_bit_gate("XOR Gate").pin("Output"), pulse.pin("Signal in"));
    f.connect(pulse.pin("Signal Out"), *out[4]);

    PatchWriter::Module& steps2 = f.add("Step Counter2");
    f.connect(two_bit_gate("OR Gate").pin("Output"), steps2.pin("Clock"));
    PatchWriter::Pin& half0 = steps2.pin("Out");
    PatchWriter::Pin& half1 = steps2.add_copy(half0);
    steps2.add_copy(half1);
    f.connect(half0, *out[5]);

    PatchWriter::Module& shift = f.add("Shift Register");
    f.connect(two_bit_gate("NOR Gate").pin("Output"), shift.pin("Clock"));
    f.connect(half1, shift.pin("Input"));
    f.connect(shift.pin("B0"), *out[6]);

    PatchWriter::Module& decade = f.add("Decade Counter");
    f.connect(two_bit_gate("NAND Gate").pin("Output"), decade.pin("Clock"));
    f.connect(decade.pin("B0"), *out[7]);

    return f.write(one_program_header("KvMd"));
}

std::vector<uint8_t> write_feedback_delay_patch(FeedbackRoute route) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Feedback");
    PatchWriter::Pin& in = f.input();
    PatchWriter::Pin& out = f.output();
    if (route == FeedbackRoute::through) {
        PatchWriter::Pin& latency = f.output();
        PatchWriter::Module& fd = f.add("Feedback Delay");
        f.connect(in, fd.pin("Audio In"));
        f.connect(fd.pin("Audio Out"), out);
        f.connect(fd.pin("Delay Time Out"), latency);
        return f.write(one_program_header("KvFd"));
    }
    PatchWriter::Module& echo = f.add("Level Adj", "Echo");
    echo.pin("Input 2").value = "5";
    f.connect(in, echo.pin("Input 1"));
    f.connect(echo.pin("Output"), out);
    if (route == FeedbackRoute::echo_loop) {
        PatchWriter::Module& fd = f.add("Feedback Delay");
        f.connect(echo.pin("Output"), fd.pin("Audio In"));
        f.connect(fd.pin("Audio Out"), echo.pin("Input 1"));
    } else {
        f.connect(echo.pin("Output"), echo.pin("Input 1"));
    }
    return f.write(one_program_header("KvFd"));
}

std::vector<uint8_t> write_step_sequencer_patch(bool external_clock, float bpm, bool audio_output) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Sequencer");
    PatchWriter::Module& seq = f.add("Step Sequencer");
    seq.sequencer->bpm = bpm;
    if (external_clock) {
        seq.pin("Sync").value = "1";
        f.connect(f.midi_input(), seq.pin("MIDI In"));
    }
    f.connect(seq.pin("MIDI Out"), f.midi_output());
    if (audio_output) {
        PatchWriter::Module& osc = f.add("Oscillator");
        f.connect(osc.pin("Audio Out"), f.output());
    }
    return f.write(one_program_header("KvSq"));
}
