// Cost of "Soundfont Player" per note-sample (8-tap interpolation, the
// envelope in its sustain) at 1, 16 and 64 held notes, at 44.1 kHz in
// sub-blocks of 16, on three zones: a mono and a stereo looping zone of a
// one-second bank written by the test-side SF2 writer, and the real bank
// TimGM6mb's "Drawbar Organ" (program 16, package timgm6mb-soundfont;
// skipped when it is not installed). Note n is key 36 + n on channel 1, so
// every voice steps at its own rate.
//
// Where FluidSynth's library is installed (libfluidsynth-dev; the build
// finds it with pkg-config), the same notes on the same banks play through
// FluidSynth with its 4-point interpolation, reverb and chorus off, in its
// 64-sample blocks: the comparison per note-sample. A stereo zone is two
// voices there, one voice here.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "modules/files/ug_sample_player2.h"
#include "tests/files/sf2_fixtures.h"
#include "tests/midi/voice_rig.h"
#if defined(KV_HAVE_FLUIDSYNTH)
#include <fluidsynth.h>
#endif

namespace {

constexpr const char* kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

Sf2Bank looping_bank() {
    Sf2Bank b;
    Sf2Sample mono = Sf2Sample::sine("mono", 44100, 441, 69);
    Sf2Sample right = Sf2Sample::sine("right", 44100, 882, 69);
    right.type = 2;
    right.link = 2;
    Sf2Sample left = Sf2Sample::sine("left", 44100, 220, 69);
    left.type = 4;
    left.link = 1;
    b.add_sample(mono);
    b.add_sample(right);
    b.add_sample(left);
    b.add_instrument("mono", {{{gen(54, 1), gen_sample(0)}}});
    b.add_instrument("stereo", {{{gen(54, 1), gen_sample(1)}}, {{gen(54, 1), gen_sample(2)}}});
    b.add_preset("mono", 0, 0, {{{gen_instrument(0)}}});
    b.add_preset("stereo", 1, 0, {{{gen_instrument(1)}}});
    return b;
}

// range(1) chooses the bank and program: 0 mono, 1 stereo (writer's bank),
// 2 TimGM6mb's organ. The bank's bytes and the program, or false.
bool bank_for(int which, Bytes& bytes, int& program) {
    if (which < 2) {
        bytes = looping_bank().write();
        program = which;
        return true;
    }
    std::ifstream in(kTimGM6mb, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    program = 16;
    return true;
}

void set_counter(benchmark::State& state, int notes, int block) {
    state.counters["per_note_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * notes * block,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SoundfontPlayer(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    Bytes bank;
    int program = 0;
    if (!bank_for(static_cast<int>(state.range(1)), bank, program)) {
        state.SkipWithError("TimGM6mb is not installed");
        return;
    }
    sf_test::TestSoundfontDoc doc;
    doc.bank = sf_test::load_bank(bank).release();
    doc.bank->add_ref();
    auto* player = new ug_sample_player2();
    player->set_document(&doc);
    {
        notes_test::VoiceRig rig(player, notes);
        rig.set(ug_sample_player2::PN_PATCH, std::to_string(program));
        for (int n = 0; n < notes; ++n) rig.midi->add(0, 0x90, static_cast<uint8_t>(36 + n), 100);
        rig.start();
        rig.run_until(4096);  // every note in its sustain
        for (auto _ : state) rig.master.run_sub_blocks(notes_test::VoiceRig::kBlock);
        set_counter(state, notes, notes_test::VoiceRig::kBlock);
    }
}

#if defined(KV_HAVE_FLUIDSYNTH)
void BM_FluidSynth4Point(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    const int which = static_cast<int>(state.range(1));
    Bytes bank;
    int program = 0;
    if (!bank_for(which, bank, program)) {
        state.SkipWithError("TimGM6mb is not installed");
        return;
    }
    std::string path = kTimGM6mb;
    if (which < 2) {
        path = (std::filesystem::temp_directory_path() / "kv_bench_looping.sf2").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bank.data()),
                                                    static_cast<std::streamsize>(bank.size()));
    }
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int font = fluid_synth_sfload(synth, path.c_str(), 1);
    fluid_synth_set_interp_method(synth, -1, FLUID_INTERP_4THORDER);
    fluid_synth_program_select(synth, 0, font, 0, program);
    for (int n = 0; n < notes; ++n) fluid_synth_noteon(synth, 0, 36 + n, 100);
    constexpr int kBlock = 64;
    float left[kBlock], right[kBlock];
    for (int i = 0; i < 4096 / kBlock; ++i) fluid_synth_write_float(synth, kBlock, left, 0, 1, right, 0, 1);
    for (auto _ : state) {
        fluid_synth_write_float(synth, kBlock, left, 0, 1, right, 0, 1);
        benchmark::DoNotOptimize(left[0]);
    }
    state.counters["voices"] = fluid_synth_get_active_voice_count(synth);
    set_counter(state, notes, kBlock);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
BENCHMARK(BM_FluidSynth4Point)->ArgNames({"notes", "zone"})->ArgsProduct({{1, 16, 64}, {0, 1, 2}});
#endif

}  // namespace

BENCHMARK(BM_SoundfontPlayer)->ArgNames({"notes", "zone"})->ArgsProduct({{1, 16, 64}, {0, 1, 2}});
BENCHMARK_MAIN();
