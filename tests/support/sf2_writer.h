#pragma once
// Test-side writer of SoundFont 2 banks from readable descriptions: samples
// (16-bit frames, loop points relative to the sample's start), instruments
// and presets of zones of generators. The terminal records are added, and
// every sample is followed by 46 zero frames as the format asks.
//
//   Sf2Bank bank;
//   int s = bank.add_sample(Sf2Sample::sine("A440", 441, 100, 69));
//   int i = bank.add_instrument("Sine", {{{gen_sample(s)}}});
//   bank.add_preset("Sine", 0, 0, {{{gen_instrument(i)}}});
//   std::vector<uint8_t> file = bank.write();
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/riff_writer.h"

struct Sf2Gen {
    uint16_t number;
    uint16_t amount;
};
Sf2Gen gen(uint16_t number, int amount);
Sf2Gen gen_range(uint16_t number, int lo, int hi);  // 43 keys, 44 velocities
Sf2Gen gen_instrument(int index);
Sf2Gen gen_sample(int index);

struct Sf2Zone {
    std::vector<Sf2Gen> gens;
};

struct Sf2Sample {
    std::string name;
    std::vector<int16_t> frames;
    uint32_t loop_start = 0;  // from the sample's start
    uint32_t loop_end = 0;
    uint32_t rate = 44100;
    uint8_t pitch = 60;
    int8_t correction = 0;
    uint16_t link = 0;
    uint16_t type = 1;  // mono

    // `periods` cycles over `frames` frames at amplitude `amp`.
    static Sf2Sample sine(const std::string& name, int frames, int periods, uint8_t pitch, int16_t amp = 16000);
    // frames 0, 1, 2, ... (times `scale`).
    static Sf2Sample ramp(const std::string& name, int frames, int16_t scale = 1);
};

struct Sf2Bank {
    struct Instrument {
        std::string name;
        std::vector<Sf2Zone> zones;
    };
    struct Preset {
        std::string name;
        uint16_t preset;
        uint16_t bank;
        std::vector<Sf2Zone> zones;
    };

    int add_sample(const Sf2Sample& s);
    int add_instrument(const std::string& name, std::vector<Sf2Zone> zones);
    int add_preset(const std::string& name, int preset, int bank, std::vector<Sf2Zone> zones);

    // The whole file. `tamper` may change a chunk's bytes (by identifier)
    // before it is written.
    Bytes write(const std::function<void(const std::string& id, Bytes& data)>& tamper = {}) const;
    // The first frame of each sample in the sample data.
    std::vector<uint32_t> sample_starts() const;

    std::vector<Sf2Sample> samples;
    std::vector<Instrument> instruments;
    std::vector<Preset> presets;
};
