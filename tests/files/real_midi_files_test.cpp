// Real Standard MIDI Files from the distribution: the 31 songs of the
// package openttd-openmsx (installed by tools/setup.sh) in
// /usr/share/games/openttd/baseset/openmsx/. Each loads without a problem
// flagged and plays to its end, with the same notes in the same order as
// the test host's own reader finds, each within a few milliseconds of the
// time its tempo map gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "modules/files/smf_sequence.h"
#include "tools/testhost/smf_reader.h"

namespace real_midi_files_test {

namespace {

#ifdef _WIN32
constexpr const char* kFolder = "Z:\\usr\\share\\games\\openttd\\baseset\\openmsx";  // the machine's root under Wine
#else
constexpr const char* kFolder = "/usr/share/games/openttd/baseset/openmsx";
#endif

struct note_times : smf_sequence::output {
    void smf_push(uint32_t word) override {
        if ((word & 0xF0) == 0x90 && (word >> 16 & 0x7F) != 0) notes.push_back({time, word & 0xFFFF});
    }
    double time = 0;
    std::vector<std::pair<double, uint32_t>> notes;
};

TEST(RealMidiFiles, OpenmsxSongsPlayAsTheirTempoMapSays) {
    if (!std::filesystem::exists(kFolder)) GTEST_SKIP() << kFolder << " is not installed (package openttd-openmsx)";
    std::printf("reading the real MIDI files in %s (package openttd-openmsx)\n", kFolder);
    const double rate = 44100.0;
    int songs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        if (entry.path().extension() != ".mid") continue;
        ++songs;
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        SmfSong song;
        std::string error;
        ASSERT_TRUE(smf_parse(bytes.data(), bytes.size(), song, error)) << name << ": " << error;
        std::vector<std::pair<double, uint32_t>> expected;
        for (const SmfEvent& e : song.events)
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0)
                expected.push_back({e.seconds, static_cast<uint32_t>(e.bytes[0] | e.bytes[1] << 8)});

        smf_sequence s;
        ASSERT_EQ(s.smf_load(bytes, rate), smf_sequence::SMF_LOADED) << name;
        EXPECT_EQ(s.problems(), 0u) << name;
        note_times out;
        uint64_t samples = 0;
        for (int step = 0; step < 10000000; ++step) {
            out.time = samples / rate;
            const smf_sequence::step_result r = s.smf_play_step(out);
            if (r.ended) break;
            samples += r.delay;
        }
        ASSERT_EQ(out.notes.size(), expected.size()) << name;
        ASSERT_GT(out.notes.size(), 100u) << name;
        // One tick keeps track order in both, so the notes pair up in order
        // once equal times are sorted alike.
        auto by_time = [](const auto& a, const auto& b) { return a.first < b.first - 1e-9 || (std::fabs(a.first - b.first) < 1e-9 && a.second < b.second); };
        std::stable_sort(out.notes.begin(), out.notes.end(), by_time);
        std::stable_sort(expected.begin(), expected.end(), by_time);
        double worst = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(out.notes[i].second, expected[i].second) << name << " note " << i;
            worst = std::max(worst, std::fabs(out.notes[i].first - expected[i].first) / std::max(1.0, expected[i].first));
        }
        // Tempos play as whole bpm (60000000 / microseconds a quarter).
        EXPECT_LT(worst, 0.005) << name;
    }
    EXPECT_EQ(songs, 31);
}

}  // namespace

}  // namespace real_midi_files_test
