#include "tools/demo_patch/demo_patch.h"

#include <string>

#include "common/conversions.h"
#include "document/pin_types.h"
#include "tools/demo_patch/demo_skin.h"
#include "tools/demo_patch/synth_document.h"

namespace demo_patch {

const std::vector<Program>& programs() {
    // name, filter pitch, resonance, attack, release, volume, waveform
    static const std::vector<Program> table = {
        {"Saw Lead", 0.0, 7.0, 0.0, 4.0, 10.0, 1},
        {"Soft Flute", 1.0, 3.0, 3.0, 3.5, 10.0, 3},
        {"Square Pluck", 2.0, 5.0, 0.0, 2.5, 8.0, 4},
        {"Slow Pad", 1.5, 2.0, 6.5, 7.5, 9.0, 2},
        {"Bright Brass", 2.5, 4.0, 4.5, 5.0, 8.0, 1},
        {"Acid Bass", 0.5, 9.5, 0.0, 2.0, 9.0, 1},
        {"Glass Bell", 3.0, 8.0, 0.0, 8.0, 8.0, 0},
        {"Noise Wind", 0.0, 9.8, 6.0, 7.0, 10.0, 5},
    };
    return table;
}

const std::vector<Knob>& knobs() {
    static const std::vector<Knob> table = {
        {"Filter Pitch", -2.0, 5.0, &Program::filter_pitch},
        {"Resonance", 0.0, 10.0, &Program::resonance},
        {"Attack", 0.0, 10.0, &Program::attack},
        {"Release", 0.0, 10.0, &Program::release},
        {"Volume", 0.0, 10.0, &Program::volume},
    };
    return table;
}

namespace {

using Pin = PatchWriter::Pin;
using Module = PatchWriter::Module;

// The panel: the waveform, the filter's and the envelope's knobs, and the
// volume with the meter, each group on a plate.
constexpr KvSize kPanel{kEditorWidth, kEditorHeight};
constexpr int32_t kRowTop = 16;
const std::vector<KvRect> kPlates = {{8, 8, 108, 96}, {116, 8, 276, 96}, {284, 8, 444, 96}, {452, 8, 572, 96}};
constexpr KvPoint kWaveformAt{18, kRowTop};
constexpr KvPoint kKnobAt[] = {{126, kRowTop}, {204, kRowTop}, {294, kRowTop}, {372, kRowTop}, {464, kRowTop}};
constexpr KvPoint kMeterAt{534, kRowTop};

void place(Module& m, KvPoint at) { m.control->panel_rect = {at.x, at.y, at.x + 10, at.y + 10}; }

Module& knob(PatchWriter& w, const Knob& k, KvPoint at) {
    Module& m = w.module("Slider");
    m.title = k.title;
    m.pin("Appearance").value = "3";  // Knob
    m.pin("Lo Value").value = double_to_text(k.lo);
    m.pin("Hi Value").value = double_to_text(k.hi);
    m.control->datatype = DT_DOUBLE;
    m.control->doubles.clear();
    for (int32_t p = 0; p < 128; ++p) m.control->doubles.push_back(programs()[p < kPrograms ? p : 0].*k.value);
    place(m, at);
    return m;
}

}  // namespace

std::vector<uint8_t> write_document(ModuleTypeResolver& types) {
    PatchWriter w(types);

    // The voice: one voice's modules, cloned per voice by the container.
    Module& voice = w.container();
    voice.title = "Voice";
    voice.pin("Polyphony").value = std::to_string(kPolyphony);
    Module& voice_io = w.module("IO Mod");
    Module& notes = w.module("Midi to CV");
    Module& osc = w.module("Oscillator");
    // The gate restarts the oscillator at phase 0 on the note's sample, so a
    // note sounds the same however the host splits its blocks.
    osc.pin("Sync X-Fade (Anti Alias)").value = "0";
    // A low-pass whose cutoff follows the note, the filter pitch knob above
    // it; its resonance lifts the cutoff's harmonic. It follows the VCA, so
    // a silent voice's filter settles to rest before the voice is put to
    // sleep, and the next note finds it there.
    Module& filter = w.module("SV Filter");
    Module& env = w.module("ADSR");
    Module& vca = w.module("VCA");
    vca.pin("Response Curve").value = "2";  // Linear: 7 V of sustain is 0.7
    Module& pan = w.module("Pan");

    Pin& midi_in = boundary_pin(voice, voice_io, "MIDI In", DR_OUT, DT_MIDI, "0");
    std::vector<Pin*> knob_in;
    for (const Knob& k : knobs()) knob_in.push_back(&boundary_pin(voice, voice_io, k.title, DR_OUT, DT_FSAMPLE));
    Pin& waveform_in = boundary_pin(voice, voice_io, "Waveform", DR_OUT, DT_ENUM);
    Pin& left = boundary_pin(voice, voice_io, "Left Out", DR_IN, DT_FSAMPLE);
    Pin& right = boundary_pin(voice, voice_io, "Right Out", DR_IN, DT_FSAMPLE);

    voice.box->wires = {
        &w.connect(midi_in, notes.pin("MIDI In")),
        &w.connect(notes.pin("Pitch"), osc.pin("Pitch")),
        // Two outputs into one input: the engine sums them.
        &w.connect(notes.pin("Pitch"), filter.pin("Pitch")),
        &w.connect(*knob_in[0], filter.pin("Pitch")),
        &w.connect(*knob_in[1], filter.pin("Resonance")),
        &w.connect(*knob_in[2], env.pin("Attack")),
        &w.connect(*knob_in[3], env.pin("Release")),
        &w.connect(*knob_in[4], env.pin("Overall Level")),
        &w.connect(waveform_in, osc.pin("Waveform")),
        &w.connect(notes.pin("Gate"), env.pin("Gate")),
        &w.connect(notes.pin("Gate"), osc.pin("Sync")),
        &w.connect(osc.pin("Audio Out"), vca.pin("Signal")),
        &w.connect(env.pin("Signal Out"), vca.pin("Volume")),
        &w.connect(vca.pin("Output"), filter.pin("Signal")),
        &w.connect(filter.pin("Low Pass"), pan.pin("Input")),
        &w.connect(pan.pin("Left Out"), left),
        &w.connect(pan.pin("Right Out"), right),
    };
    voice.box->modules = {&pan, &filter, &vca, &env, &osc, &notes, &voice_io};

    // The patch: the panel's controls around the voice.
    Module& patch = w.container();
    patch.title = "Demo Synth";
    patch.box->skin = "default";
    for (int32_t p = 0; p < kPrograms; ++p) patch.box->program_names[static_cast<size_t>(p)] = programs()[p].name;
    Module& io = w.module("IO Mod");
    Pin& host_midi = boundary_pin(patch, io, "MIDI In", DR_OUT, DT_MIDI, "0");
    Pin& host_left = boundary_pin(patch, io, "Left Out", DR_IN, DT_FSAMPLE);
    Pin& host_right = boundary_pin(patch, io, "Right Out", DR_IN, DT_FSAMPLE);

    Module& select = w.module("Patch Select");
    Module& waveform = w.module("List Entry");
    waveform.title = "Waveform";
    waveform.control->ints.clear();
    for (int32_t p = 0; p < 128; ++p) waveform.control->ints.push_back(programs()[p < kPrograms ? p : 0].waveform);
    place(waveform, kWaveformAt);
    Module& meter = w.module("Peak Meter");
    meter.title = "Level";
    place(meter, kMeterAt);

    patch.box->modules = {&voice};
    patch.box->wires = {
        &w.connect(host_midi, *midi_in.partner),
        &w.connect(host_midi, select.pin("MIDI In")),
        &w.connect(waveform.pin("Choice"), *waveform_in.partner),
        &w.connect(*left.partner, host_left),
        &w.connect(*right.partner, host_right),
        &w.connect(*left.partner, meter.pin("Signal in")),
    };
    for (size_t i = 0; i < knobs().size(); ++i) {
        Module& k = knob(w, knobs()[i], kKnobAt[i]);
        patch.box->modules.push_back(&k);
        patch.box->wires.push_back(&w.connect(k.pin("Signal Out"), *knob_in[i]->partner));
    }
    patch.box->modules.insert(patch.box->modules.end(), {&waveform, &meter, &select, &io});

    DocumentHeader h;
    h.id = kIdText;
    h.product = kProduct;
    h.vendor = kVendor;
    h.header_text = kProduct;
    h.plugin_flags = 3;  // synth, stereo outputs
    h.program_count = kPrograms;
    h.editor_width = kEditorWidth;
    h.editor_height = kEditorHeight;
    h.can_mono = 0;
    h.has_skin = 1;
    h.skins = {demo_skin(kPanel, kPlates)};
    return write_synth_document(w, patch, kFileVersion, h);
}

}  // namespace demo_patch
