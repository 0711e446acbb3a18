#include "tests/support/midi_patch.h"

#include "document/module_registry.h"
#include "tests/support/patch_frame.h"
#include "tests/support/smf_writer.h"

namespace {

constexpr uint16_t kTicksPerQuarter = 480;
constexpr uint32_t kMicrosPerQuarter = 500000;
constexpr uint8_t kDrums = 9;  // MIDI channel 10

}  // namespace

const std::vector<DrumHit> kDrumHits = {
    {0, 36, 1, kDrums, 0},       // kick, 1 tick: a 20 ms pulse
    {300, 36, 48, 0, -1},        // channel 1: filtered out
    {480, 38, 240, kDrums, 1},   // snare
    {600, 45, 48, kDrums, -1},   // Tom1, not wired
    {960, 42, 48, kDrums, 2},    // closed, pedal and open hi-hat
    {1200, 44, 48, kDrums, 2},
    {1440, 46, 48, kDrums, 2},
    {1920, 35, 960, kDrums, 0},  // a long kick, with controllers meanwhile
    {3360, 36, 10, kDrums, 0},   // two kicks 5 ticks apart
    {3365, 36, 5, kDrums, 0},
    // A pattern whose drums share steps: struck and released together
    // (short, then long), together and apart, apart and together.
    {3600, 36, 1, kDrums, 0},
    {3600, 38, 1, kDrums, 1},
    {3600, 42, 1, kDrums, 2},
    {3600, 49, 1, kDrums, 4},
    {3600, 51, 1, kDrums, 4},
    {3720, 42, 60, kDrums, 2},
    {3840, 36, 120, kDrums, 0},
    {3840, 38, 120, kDrums, 1},
    {3840, 46, 120, kDrums, 2},
    {3840, 49, 120, kDrums, 4},
    {3840, 51, 120, kDrums, 4},
    {4080, 36, 60, kDrums, 0},
    {4080, 38, 30, kDrums, 1},
    {4080, 51, 30, kDrums, 4},
    {4080, 49, 60, kDrums, 4},
    {4170, 36, 90, kDrums, 0},
    {4200, 38, 60, kDrums, 1},
};

const std::vector<ControllerStep> kControllerSteps = {
    {48, 0, 0, 0, 0, 0},          {96, 16, 0, 0, 16, 16},     {144, 32, 0, 0, 32, 32},
    {192, 48, 0, 0, 48, 48},      {240, 64, 64, 0, 64, 64},   {288, 80, 0, 0, 80, 80},
    {336, 96, 0, 0, 96, 96},      {384, 112, 0, 0, 112, 112}, {432, 127, 0, 127, 127, 127},
    {1440, 20, 0, 5, 20, 3},
};

std::vector<uint8_t> write_drum_song() {
    SmfWriter w(kTicksPerQuarter, kMicrosPerQuarter);
    for (const DrumHit& h : kDrumHits) w.note(h.tick, h.note, 100, h.length, h.channel);
    // Controllers, program changes and bend change no drum.
    w.message(2000, 0xB0 | kDrums, 123, 0);
    w.message(2010, 0xB0 | kDrums, 64, 127);
    w.message(2020, 0xC0 | kDrums, 3);
    w.message(2030, 0xE0 | kDrums, 0, 0);
    w.message(2100, 0xB0 | kDrums, 64, 0);
    return w.bytes();
}

std::vector<uint8_t> write_controllers_song() {
    SmfWriter w(kTicksPerQuarter, kMicrosPerQuarter);
    for (const ControllerStep& s : kControllerSteps) {
        w.message(s.tick, 0xB0, 1, s.wheel);
        if (s.wheel_lsb) w.message(s.tick, 0xB0, 33, s.wheel_lsb);
        w.message(s.tick, 0xE0, s.bend_lsb, s.bend_msb);
        w.message(s.tick, 0xD0, s.pressure);
    }
    return w.bytes();
}

std::vector<uint8_t> write_drum_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Drums");
    std::vector<PatchWriter::Pin*> out;
    for (int i = 0; i < kDrumPatchOutputs; ++i) out.push_back(&f.output());
    PatchWriter::Pin& midi = f.midi_input();

    PatchWriter::Module& filter = f.add("MIDI Filter");
    filter.pin("Channel Lo").value = "10";
    filter.pin("Channel Hi").value = "10";
    PatchWriter::Module& drums = f.add("Drum Trigger");
    f.connect(midi, filter.pin("MIDI In"));
    f.connect(filter.pin("MIDI Out"), drums.pin("MIDI In"));
    const char* triggers[] = {"Kick Trig", "Snare Trig", "Hi Hat Trig", "Clap Trig"};
    for (int i = 0; i < 4; ++i) {
        PatchWriter::Module& level = f.add("Level Adj", triggers[i]);
        level.pin("Input 2").value = "2.5";
        f.connect(drums.pin(triggers[i]), level.pin("Input 1"));
        f.connect(level.pin("Output"), *out[static_cast<size_t>(i)]);
    }
    PatchWriter::Module& cymbals = f.add("Level Adj", "Cymbals");
    cymbals.pin("Input 2").value = "2.5";
    f.connect(drums.pin("Crash Trig"), cymbals.pin("Input 1"));
    f.connect(drums.pin("Ride Trig"), cymbals.pin("Input 1"));
    f.connect(cymbals.pin("Output"), *out[4]);

    // A 4 Hz sine as a gate: notes 39 (2.5 V) on channel 10.
    PatchWriter::Module& lfo = f.add("Oscillator", "LFO");
    lfo.pin("Waveform").value = "0";
    lfo.pin("Pitch").value = "-1.781359714";
    PatchWriter::Module& notes = f.add("Trigger to MIDI");
    notes.pin("Pitch").value = "2.5";
    notes.pin("Channel").value = "9";
    f.connect(lfo.pin("Audio Out"), notes.pin("Gate"));
    f.connect(notes.pin("MIDI Data"), drums.pin("MIDI In"));

    // The other ends: they send nothing in the plug-in.
    PatchWriter::Module& keys = f.add("KeyBoard");
    f.connect(keys.pin("MIDI Out"), filter.pin("MIDI In"));
    PatchWriter::Module& port_in = f.add("MIDI In");
    PatchWriter::Module& port_out = f.add("MIDI Out");
    f.connect(port_in.pin("MIDI Data"), port_out.pin("MIDI In"));
    f.connect(midi, port_out.pin("MIDI In"));
    return f.write(one_program_header("KvDr"));
}

std::vector<uint8_t> write_controllers_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Controllers");
    f.patch.pin("MIDI Automation").value = "1";
    std::vector<PatchWriter::Pin*> out;
    for (int i = 0; i < kControllersPatchOutputs; ++i) out.push_back(&f.output());
    PatchWriter::Pin& midi = f.midi_input();
    PatchWriter::Module& cc = f.add("Controllers");
    f.connect(midi, cc.pin("MIDI In"));
    f.connect(cc.pin("Controller"), *out[0]);
    f.connect(cc.pin("Bender"), *out[1]);
    f.connect(cc.pin("Aftertouch"), *out[2]);
    PatchWriter::Module& automator = f.add("MIDI Automator");
    PatchWriter::Module& sink = f.add("MIDI Out");
    f.connect(midi, automator.pin("MIDI In"));
    f.connect(automator.pin("MIDI Out"), sink.pin("MIDI In"));
    return f.write(one_program_header("KvCc"));
}
