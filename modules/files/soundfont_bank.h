#pragma once
// One loaded SoundFont 2 bank: its samples, its preset and instrument
// tables, and for each of the 16 MIDI channels the selected bank and
// program with the playable zones that selection yields. A SoundFont
// document loads and owns it; its engine objects share it by reference
// count.
//
// Only what the players use is evaluated: zones are built from the
// instrument-level generators over the standard defaults; preset zones give
// their instrument and narrow its key and velocity ranges; every other
// preset generator and all modulators are ignored. One zone plays a note.
//
// Damaged files: every stored index is checked once at load (bag ranges
// inside their tables and in order, generator, instrument and sample indices
// inside theirs, each sample inside the sample data); what fails is dropped,
// so a lookup never reads outside a table.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CFile;

// Generator numbers the players use.
enum sf2_generator : int {
    SF2_START_OFFSET = 0,
    SF2_END_OFFSET = 1,
    SF2_LOOP_START_OFFSET = 2,
    SF2_LOOP_END_OFFSET = 3,
    SF2_START_COARSE = 4,
    SF2_END_COARSE = 12,
    SF2_VOL_ATTACK = 34,
    SF2_VOL_DECAY = 36,
    SF2_VOL_SUSTAIN = 37,
    SF2_VOL_RELEASE = 38,
    SF2_INSTRUMENT = 41,
    SF2_KEY_RANGE = 43,
    SF2_VEL_RANGE = 44,
    SF2_LOOP_START_COARSE = 45,
    SF2_LOOP_END_COARSE = 50,
    SF2_COARSE_TUNE = 51,
    SF2_FINE_TUNE = 52,
    SF2_SAMPLE = 53,
    SF2_SAMPLE_MODES = 54,
    SF2_ROOT_KEY = 58,
    SF2_GENERATOR_COUNT = 60,
};

// Sample type bits.
enum : uint16_t {
    SF2_MONO_SAMPLE = 0x1,
    SF2_RIGHT_SAMPLE = 0x2,
    SF2_LEFT_SAMPLE = 0x4,
    SF2_ROM_SAMPLE = 0x8000,
};

// One playable zone: word 0 the MIDI channel whose selection made it,
// words 1 to 60 the values of generators 0 to 59. Key and velocity ranges
// hold the lower bound in the low byte and the upper in the high byte.
struct Jzone {
    int16_t words[1 + SF2_GENERATOR_COUNT];

    int16_t channel() const { return words[0]; }
    int16_t get_generator(int generator) const { return words[1 + generator]; }
    void set_generator(int generator, int16_t value) { words[1 + generator] = value; }
    bool matches(int channel, int key, int velocity) const;
};

// The standard defaults of generators 0 to 59.
extern const int16_t sf2_default_generators[SF2_GENERATOR_COUNT];

struct sf2_preset {
    char name[21];  // terminated
    uint16_t preset;
    uint16_t bank;
    uint16_t bag;
};

struct sf2_sample {
    char name[21];
    uint32_t start, end, loop_start, loop_end;  // sample frames in the sample data
    uint32_t sample_rate;
    uint8_t original_pitch;
    int8_t pitch_correction;
    uint16_t sample_link;
    uint16_t sample_type;
};

class SoundFontBank {
public:
    static constexpr int kChannels = 16;
    // Zero frames before and after the sample data, so that the 8-tap
    // window around any frame of it stays inside the block.
    static constexpr int kPadFrames = 8;

    struct channel_record {
        int8_t program;  // negative: none
        uint8_t bank;
        uint8_t enabled;
    };

    // Empty: no tables, every channel without a program (stored as 255),
    // bank 255, enabled; no reference.
    SoundFontBank();
    ~SoundFontBank();
    SoundFontBank(const SoundFontBank&) = delete;
    SoundFontBank& operator=(const SoundFontBank&) = delete;

    // Reads the tables from the file's current position. 0 on success
    // (missing tables leave a bank without presets), 1 when the file is not
    // a RIFF "sfbk" form.
    int sf2_read(CFile& file);

    // Selection of one channel (0-15; others are ignored). Zones are rebuilt
    // only when the value changes; a bank change rebuilds only when the
    // channel has a program. No allocation once the bank is read.
    void sf2_set_program(int channel, int program);
    void sf2_set_bank(int channel, int bank);
    // The panel reads a channel's selection on the GUI thread while the
    // engine objects change it on the audio thread; the panel's on/off
    // switch writes the enabled byte that the engine reads.
    channel_record channel(int channel) const;
    void set_enabled(int channel, bool on) { channels_[channel & 0x0F].enabled.store(on ? 1 : 0, std::memory_order_relaxed); }
    bool enabled(int channel) const { return channels_[channel & 0x0F].enabled.load(std::memory_order_relaxed) != 0; }

    // The last zone of the channel whose ranges hold key and velocity.
    const Jzone* sf2_find_zone(int channel, int key, int velocity) const;
    const sf2_sample* sf2_sample_header(int index) const;
    // Without the terminal record; null when there is none.
    const sf2_preset* sf2_find_preset(int bank, int preset) const;
    std::string sf2_preset_name(int bank, int preset) const;
    // 1: no preset, no instrument or no sample; 0: its instrument plays a
    // RAM sample; 2: only ROM samples.
    int sf2_preset_sample_kind(int bank, int preset) const;
    bool sf2_bank_is_rom_only(int bank) const;

    // Sample frames of the data (without the padding), and frame 0 of it.
    uint32_t sample_count() const { return sample_count_; }
    const int16_t* sample_data() const { return samples_.data() + kPadFrames; }
    const int16_t* sample_block_begin() const { return samples_.data(); }
    const int16_t* sample_block_end() const { return samples_.data() + samples_.size(); }

    // Counts of the tables as read (terminal records included).
    int preset_count() const { return static_cast<int>(presets_.size()); }
    int instrument_count() const { return static_cast<int>(inst_.size()); }
    int sample_header_count() const { return static_cast<int>(sample_headers_.size()); }
    int preset_modulator_count() const { return pmod_count_; }
    int instrument_modulator_count() const { return imod_count_; }
    const std::vector<Jzone>& zones() const { return zones_; }
    // The most zones one channel's selection can make (the zone array holds
    // room for 16 times this many).
    size_t max_channel_zones() const { return max_channel_zones_; }

    // Reference count: the holder that drops the last reference deletes the
    // bank.
    void add_ref() { refs_.fetch_add(1, std::memory_order_relaxed); }
    static void release(SoundFontBank*& bank);
    int ref_count() const { return refs_.load(std::memory_order_acquire); }

private:
    struct generator {
        uint16_t number;
        uint16_t amount;
    };
    struct channel_state {
        std::atomic<int8_t> program{-1};
        std::atomic<uint8_t> bank{255};
        std::atomic<uint8_t> enabled{1};
    };
    struct bag_range {
        uint32_t first = 0;
        uint32_t end = 0;  // first == end: nothing
    };

    void sf2_build_channel_zones(int channel, int bank, int program);
    void sf2_build_instrument_zones(int channel, uint32_t instrument);
    void validate();
    bool sample_index_valid(uint32_t index) const;
    bool instrument_index_valid(uint32_t index) const;
    // Calls f(instrument) for every instrument the preset names.
    template <class F>
    void for_each_instrument(uint32_t preset_index, F f) const;
    // Whether any valid zone of the instrument plays a RAM sample, and
    // whether it has any sample.
    void instrument_samples(uint32_t instrument, bool& any, bool& ram) const;
    int preset_index(int bank, int preset) const;

    std::vector<int16_t> samples_;  // padded
    uint32_t sample_count_ = 0;
    std::vector<sf2_preset> presets_;
    std::vector<uint16_t> pbag_;  // first generator of each preset bag
    std::vector<generator> pgen_;
    std::vector<uint16_t> inst_;  // first bag of each instrument
    std::vector<uint16_t> ibag_;
    std::vector<generator> igen_;
    std::vector<sf2_sample> sample_headers_;
    int pmod_count_ = 0;
    int imod_count_ = 0;

    // Checked ranges: the bags of each preset and instrument, the
    // generators of each bag.
    std::vector<bag_range> preset_bags_, pbag_gens_, inst_bags_, ibag_gens_;
    std::vector<uint8_t> sample_valid_;

    channel_state channels_[kChannels];
    std::atomic<int> refs_{0};
    std::vector<Jzone> zones_;
    size_t max_channel_zones_ = 0;
};
