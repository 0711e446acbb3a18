#include "tests/support/soundfont_patch.h"

#include "document/module_registry.h"
#include "document/pin_types.h"
#include "tools/demo_patch/synth_document.h"

std::vector<uint8_t> write_soundfont_player_patch(const std::vector<uint8_t>& bank, const std::string& file_name) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& patch = w.container();
    patch.title = "SoundFont Synth";
    patch.pin("Polyphony").value = "32";
    PatchWriter::Module& io = w.module("IO Mod");
    PatchWriter::Module& player = w.module("Soundfont Player");
    player.control->texts = {file_name};
    PatchWriter::Pin& midi_in = boundary_pin(patch, io, "MIDI In", DR_OUT, DT_MIDI, "0");
    PatchWriter::Pin& left = boundary_pin(patch, io, "Left Out", DR_IN, DT_FSAMPLE);
    PatchWriter::Pin& right = boundary_pin(patch, io, "Right Out", DR_IN, DT_FSAMPLE);
    patch.box->wires = {&w.connect(midi_in, player.pin("MIDI In")), &w.connect(player.pin("Left Out"), left),
                        &w.connect(player.pin("Right Out"), right)};
    patch.box->modules = {&player, &io};
    DocumentHeader h;
    h.id = "KvSf";
    h.product = "SoundFont Synth";
    h.plugin_flags = 3;
    h.program_count = 1;
    h.files.push_back({file_name, bank});
    return demo_patch::write_synth_document(w, patch, 94994, h);
}

std::vector<TimedMidi> general_midi_song(double seconds) {
    std::vector<TimedMidi> out;
    auto at = [&](double t, int status, int d1, int d2) {
        TimedMidi m;
        m.frame = static_cast<int64_t>(t * 44100.0);
        m.bytes[0] = static_cast<uint8_t>(status);
        m.bytes[1] = static_cast<uint8_t>(d1);
        m.bytes[2] = static_cast<uint8_t>(d2);
        out.push_back(m);
    };
    // Piano, organ, guitar, bass, strings, brass, reed, pipe, lead, pad,
    // ethnic, percussive, ensemble, choir, sound effects: one per channel.
    const int programs[16] = {0, 16, 24, 33, 48, 61, 65, 73, 80, 0, 88, 104, 112, 52, 56, 122};
    for (int ch = 0; ch < 16; ++ch) at(0.0, 0xC0 | ch, programs[ch], 0);
    const int chord[3] = {60, 64, 67};
    for (double bar = 0.0; bar + 1.0 <= seconds; bar += 1.0) {
        for (int ch = 0; ch < 16; ++ch) {
            if (ch == 9) continue;
            const int note = chord[ch % 3] + (ch % 4 - 1) * 12 + static_cast<int>(bar) % 2 * 5;
            at(bar + 0.01 * ch, 0x90 | ch, note, 70 + ch);
            at(bar + 0.8, 0x80 | ch, note, 0);
        }
        for (int beat = 0; beat < 4; ++beat) {
            const double t = bar + beat * 0.25;
            at(t, 0x99, beat % 2 ? 38 : 36, 110);
            at(t, 0x99, 42, 80);
            at(t + 0.1, 0x89, beat % 2 ? 38 : 36, 0);
            at(t + 0.1, 0x89, 42, 0);
        }
    }
    at(0.4, 0xE4, 0, 0x60);     // a bend on the strings
    at(0.2, 0xB1, 64, 127);     // sustain on the organ
    at(1.5, 0xB1, 64, 0);
    at(1.3, 0xC2, 30, 0);       // the guitar changes program while it sounds
    at(seconds - 0.5, 0xB0, 123, 0);
    sort_timed_midi(out);
    return out;
}
