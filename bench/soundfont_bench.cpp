// Cost of "Soundfont Player" per note-sample (8-tap interpolation, the
// envelope in its sustain) at 1, 16 and 64 held notes, on a mono zone and a
// stereo zone of a looping one-second bank written by the test-side SF2
// writer, at 44.1 kHz in sub-blocks of 16. Notes are spread over two
// octaves so every voice steps at its own rate.
#include <benchmark/benchmark.h>

#include "modules/files/ug_sample_player2.h"
#include "tests/files/sf2_fixtures.h"
#include "tests/midi/voice_rig.h"

namespace {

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

void BM_SoundfontPlayer(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    const int program = static_cast<int>(state.range(1));
    sf_test::TestSoundfontDoc doc;
    doc.bank = sf_test::load_bank(looping_bank().write()).release();
    doc.bank->add_ref();
    auto* player = new ug_sample_player2();
    player->set_document(&doc);
    {
        notes_test::VoiceRig rig(player, notes);
        rig.set(ug_sample_player2::PN_PATCH, std::to_string(program));
        for (int n = 0; n < notes; ++n) rig.midi->add(0, 0x90, static_cast<uint8_t>(48 + n % 24), 100);
        rig.start();
        rig.run_until(4096);  // every note in its sustain
        for (auto _ : state) rig.master.run_sub_blocks(notes_test::VoiceRig::kBlock);
        state.SetItemsProcessed(state.iterations() * notes * notes_test::VoiceRig::kBlock);
        state.counters["per_note_sample"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * notes * notes_test::VoiceRig::kBlock,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

}  // namespace

BENCHMARK(BM_SoundfontPlayer)->ArgNames({"notes", "stereo"})->ArgsProduct({{1, 16, 64}, {0, 1}});
BENCHMARK_MAIN();
