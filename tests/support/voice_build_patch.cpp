#include "tests/support/voice_build_patch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tests/support/patch_frame.h"
#include "tools/writers/patch_writer.h"
#include "tests/support/smf_writer.h"

namespace {

using Module = PatchWriter::Module;
using Pin = PatchWriter::Pin;

constexpr uint32_t kTicksPerSecond = 960;  // 480 a quarter at 120 beats a minute

struct SongNote {
    double start, length;
    uint8_t key;
};
// The first note (7 V: "Pulse") is held while the others (3 to 4.25 V:
// "Ramp" and "Triangle") come and go.
const SongNote kSong[] = {
    {0.5, 9.3, 93}, {1.5, 1.0, 45}, {3.5, 1.0, 50}, {5.5, 1.0, 55}, {7.5, 1.0, 60},
};

Module& container(PatchWriter& w, const std::string& title, Module*& io) {
    Module& box = w.container();
    box.title = title;
    io = &w.module("IO Mod");
    return box;
}

// Share of the steps from one sample to the next over [from, to) seconds
// that are below 20 mV: near 0.75 for the oscillator's pulse (flat but for
// its edges), about 0.04 for its sine, near 0 for its ramp and triangle.
double flat_share(const std::vector<float>& x, double rate, double from, double to) {
    const auto a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
    size_t flat = 0;
    for (size_t i = a + 1; i < b && i < x.size(); ++i)
        if (std::fabs(x[i] - x[i - 1]) < 0.002f) ++flat;
    return b > a + 1 ? static_cast<double>(flat) / static_cast<double>(b - a - 1) : 0.0;
}

double rms(const std::vector<float>& x, double rate, double from, double to) {
    const auto a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
    double sum = 0.0;
    for (size_t i = a; i < b && i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

std::string window_text(const char* what, double from, double to, double value) {
    char text[160];
    std::snprintf(text, sizeof text, "%s over %.2f..%.2f s (measured %.3f)", what, from, to, value);
    return text;
}

}  // namespace

std::vector<uint8_t> write_voice_list_patch(int32_t polyphony) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Synth");
    Module* io = nullptr;
    Module& voices = container(w, "Voices", io);
    voices.pin("Polyphony").value = std::to_string(polyphony);
    Module& notes = w.module("Midi to CV");
    Module& list = w.module("Voltage To List");
    Module& osc = w.module("Oscillator");
    Module& vca = w.module("VCA");
    vca.pin("Response Curve").value = "2";
    Pin& midi_inner = boundary_pin(voices, *io, "MIDI In", DR_OUT, DT_MIDI);
    Pin& audio_inner = boundary_pin(voices, *io, "Audio Out", DR_IN, DT_FSAMPLE);
    Pin& list_inner = boundary_pin(voices, *io, "List Out", DR_IN, DT_ENUM);
    voices.box->modules = {&vca, &osc, &list, &notes, io};
    voices.box->wires = {
        &w.connect(midi_inner, notes.pin("MIDI In")),
        &w.connect(notes.pin("Pitch"), osc.pin("Pitch")),
        &w.connect(notes.pin("Pitch"), list.pin("Signal in")),
        // The voice's own oscillator first: the list offers its waveforms.
        &w.connect(list.pin("List Out"), osc.pin("Waveform")),
        &w.connect(list.pin("List Out"), list_inner),
        &w.connect(osc.pin("Audio Out"), vca.pin("Signal")),
        &w.connect(notes.pin("Gate"), vca.pin("Volume")),
        &w.connect(vca.pin("Output"), audio_inner),
    };
    f.add(voices);
    Module& outside = f.add("Oscillator", "Shared Osc");
    f.connect(f.midi_input(), *midi_inner.partner);
    f.connect(*audio_inner.partner, f.output());
    f.connect(*list_inner.partner, outside.pin("Waveform"));
    f.connect(outside.pin("Audio Out"), f.output());
    return f.write(one_program_header("KvVl"));
}

std::vector<uint8_t> write_voice_list_song() {
    SmfWriter w(480, 500000);
    struct Message {
        uint32_t tick;
        uint8_t status, key;
    };
    std::vector<Message> messages;
    for (const SongNote& n : kSong) {
        messages.push_back({static_cast<uint32_t>(n.start * kTicksPerSecond), 0x90, n.key});
        messages.push_back({static_cast<uint32_t>((n.start + n.length) * kTicksPerSecond), 0x80, n.key});
    }
    std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) { return a.tick < b.tick; });
    for (const Message& m : messages) w.message(m.tick, m.status, m.key, m.status == 0x90 ? 100 : 64);
    return w.bytes();
}

std::vector<std::string> voice_list_mismatches(const std::vector<std::vector<float>>& outputs, double rate,
                                               int32_t polyphony) {
    std::vector<std::string> wrong;
    const auto frames = static_cast<size_t>(kVoiceListSeconds * rate);
    if (outputs.size() != 2 || outputs[0].size() < frames || outputs[1].size() < frames) {
        wrong.push_back("two outputs of " + std::to_string(kVoiceListSeconds) + " s expected");
        return wrong;
    }
    for (const std::vector<float>& x : outputs)
        for (float v : x)
            if (!std::isfinite(v)) {
                wrong.push_back("non-finite samples");
                return wrong;
            }
    const std::vector<float>& shared = outputs[1];
    auto expect_share = [&](const char* what, double from, double to, double low, double high) {
        const double s = flat_share(shared, rate, from, to);
        if (s < low || s > high) wrong.push_back(window_text(what, from, to, s));
    };
    expect_share("the shared oscillator is no sine before the first note", 0.1, 0.45, 0.02, 0.1);
    expect_share("voice 0's first note does not give the shared oscillator a pulse", 0.7, 1.45, 0.6, 1.0);
    // Half-second windows to the end: voice 0 keeps its note (a pulse) at
    // polyphony 2 and more; at polyphony 1 the later notes take voice 0.
    for (double t = 1.7; t + 0.5 <= 9.95; t += 0.5) {
        if (polyphony > 1)
            expect_share("another voice's note changed the shared oscillator", t, t + 0.5, 0.6, 1.0);
        else
            expect_share("the one voice's later notes do not reach the shared oscillator", t, t + 0.5, 0.0, 0.02);
    }
    const double voice_level = rms(outputs[0], rate, 0.7, 1.45);
    if (voice_level < 0.05) wrong.push_back(window_text("the voices are silent", 0.7, 1.45, voice_level));
    return wrong;
}

std::vector<uint8_t> write_note_source_error_patch(NoteSourceError form) {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Synth");
    f.connect(f.add("Oscillator").pin("Audio Out"), f.output());
    f.add("Midi to CV", "Notes A");
    if (form == NoteSourceError::two_in_one) {
        f.add("Midi to CV", "Notes B");
    } else {
        Module* inner_io = nullptr;
        Module& inner = container(w, "Inner", inner_io);
        inner.box->modules = {&w.module("Midi to CV"), inner_io};
        if (form == NoteSourceError::nested) {
            f.add(inner);
        } else {
            Module* group_io = nullptr;
            Module& group = container(w, "Group", group_io);
            group.box->modules = {&inner, group_io};
            f.add(group);
        }
    }
    return f.write(one_program_header("KvNs"));
}

std::string note_source_error_message(NoteSourceError form) {
    if (form == NoteSourceError::two_in_one)
        return "Notes A : You have several 'MidiToCv', 'Soundfont Player', or 'Drum Trigger' modules together. Put "
               "each in it's own container.";
    return "ERROR: You have more than one 'MidiToCv', 'Soundfont Player', or 'Drum Trigger' in same container (or in "
           "a sub-container).";
}
