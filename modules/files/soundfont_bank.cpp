/*
 * Loads a SoundFont 2 file into tables and builds from them, for each MIDI channel, a flat list of
 * playable zones. sf2_read copies the raw records out of the RIFF chunks, then validate turns
 * their start indices into checked ranges and reserves the zone list. Later code walks these
 * ranges instead of the raw indices. Setting a channel's program or bank rebuilds that channel's
 * zones in the shared zones_, which sf2_find_zone then searches for a key and velocity. The last
 * functions tell whether presets use samples stored in the file or in ROM.
 */
#include "modules/files/soundfont_bank.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/cfile.h"
#include "modules/files/riff_file.h"

namespace {

// Zones one channel may hold at most, whatever the file claims.
constexpr size_t kMaxChannelZones = 16384;

// Both readers assemble the value byte by byte, lowest byte first, so records need no alignment
// and the host's byte order does not matter.
uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t rd32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The 20-byte name field may be full with no zero in it, so the 21st byte ends the string.
void copy_name(char (&dst)[21], const uint8_t* src) {
    std::memcpy(dst, src, 20);
    dst[20] = 0;
}

// The blocks of one read, freed however the read ends.
struct chunk_blocks {
    // Indexed by the table numbers used in sf2_read, 0 to 8. Entries 2 and 6, the modulators, stay
    // null because only their counts are asked for.
    void* block[9] = {};
    // One entry more than the blocks: count 9 is the number of 16-bit samples, which are not
    // loaded as a block.
    int32_t count[10] = {};
    ~chunk_blocks() {
        for (void* b : block) std::free(b);
    }
    const uint8_t* at(int i) const { return static_cast<const uint8_t*>(block[i]); }
};

}  // namespace

// Indexed by generator number. The ranges at 43 and 44 hold the low limit in the low byte and the
// high limit in the high byte, so 0x7F00 means 0 to 127, which is everything. The -1 entries stand
// for "not set", since 0 would be a usable value there.
const int16_t sf2_default_generators[SF2_GENERATOR_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 13500, 0,                                     // 0-9
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                         // 10-19
    0, -12000, 0, -12000, 0, -12000, -12000, -12000, -12000, 0,           // 20-29
    -12000, 0, 0, -12000, -12000, -12000, -12000, 0, -12000, 0,           // 30-39
    0, 0, 0, 0x7F00, 0x7F00, 0, -1, -1, 0, 0,                             // 40-49
    0, 0, 0, 0, 0, 0, 100, 0, -1, 0,                                      // 50-59
};

// words[0] is the channel and the generators follow it. Both ends of a range are included: a key
// range of 0x483C accepts keys 60 to 72. A range whose low end is above its high end matches
// nothing, and sf2_build_channel_zones relies on that for ranges that do not overlap.
bool Jzone::matches(int ch, int key, int velocity) const {
    if (words[0] != ch) return false;
    const int16_t k = get_generator(SF2_KEY_RANGE);
    const int16_t v = get_generator(SF2_VEL_RANGE);
    const int klo = k & 0xFF, khi = (k >> 8) & 0xFF;
    const int vlo = v & 0xFF, vhi = (v >> 8) & 0xFF;
    return key >= klo && key <= khi && velocity >= vlo && velocity <= vhi;
}

SoundFontBank::SoundFontBank() = default;

// The channel number wraps to 0 to 15. The three values are loaded one after another, so a change
// made meanwhile can show in one and not in another.
SoundFontBank::channel_record SoundFontBank::channel(int ch) const {
    const channel_state& c = channels_[ch & 0x0F];
    return {c.program.load(std::memory_order_relaxed), c.bank.load(std::memory_order_relaxed),
            c.enabled.load(std::memory_order_relaxed)};
}

SoundFontBank::~SoundFontBank() = default;

// Clears the caller's pointer before giving up the reference. The caller whose decrement finds a
// count of 1 held the last reference and deletes the bank; the acquire-release order makes the
// other holders' earlier writes visible to it first.
void SoundFontBank::release(SoundFontBank*& bank) {
    SoundFontBank* b = bank;
    bank = nullptr;
    if (b && b->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
}

// Returns 1, with the bank's members untouched, when the file does not open as a RIFF file of form
// "sfbk", otherwise 0. A missing table chunk is no error: its table is just empty.
int SoundFontBank::sf2_read(CFile& file) {
    // Taken before the RIFF reader moves the file, because the sample offset of a memory image
    // counts from here.
    const uint64_t start = file.GetPosition();
    chunk_blocks t;
    int32_t sample_offset = -1;
    CRiffFile riff;
    // Only the count and the position of the samples are asked for, so that they can be read once,
    // directly into their padded block.
    riff.add_match(riff_match("Sample Data", "sdta", "smpl", nullptr, &t.count[9], 2, &sample_offset));
    riff.add_match(riff_match("Preset Headers", "pdta", "phdr", &t.block[0], &t.count[0], 38, nullptr));
    riff.add_match(riff_match("Preset Bag Headers", "pdta", "pbag", &t.block[1], &t.count[1], 4, nullptr));
    riff.add_match(riff_match("Preset Layer Modulators", "pdta", "pmod", nullptr, &t.count[2], 10, nullptr));
    riff.add_match(riff_match("Preset Layers", "pdta", "pgen", &t.block[3], &t.count[3], 4, nullptr));
    riff.add_match(riff_match("Instruments", "pdta", "inst", &t.block[4], &t.count[4], 22, nullptr));
    riff.add_match(riff_match("Inst Splits", "pdta", "ibag", &t.block[5], &t.count[5], 4, nullptr));
    riff.add_match(riff_match("Inst Split Modulators", "pdta", "imod", nullptr, &t.count[6], 10, nullptr));
    riff.add_match(riff_match("Inst Split Split Gens", "pdta", "igen", &t.block[7], &t.count[7], 4, nullptr));
    riff.add_match(riff_match("Sample Headers", "pdta", "shdr", &t.block[8], &t.count[8], 46, nullptr));
    int32_t form = 0;
    if (riff.riff_open_cfile(file, &form) != 0 || static_cast<uint32_t>(form) != riff_code("sfbk")) return 1;
    riff.riff_read_chunks();

    // A table whose block was not delivered counts as empty, whatever its count says, so the loops
    // below never read through a null block.
    auto count = [&](int i) { return t.block[i] || i == 2 || i == 6 ? static_cast<size_t>(t.count[i]) : 0; };
    presets_.resize(count(0));
    for (size_t i = 0; i < presets_.size(); ++i) {
        const uint8_t* r = t.at(0) + 38 * i;
        copy_name(presets_[i].name, r);
        presets_[i].preset = rd16(r + 20);
        presets_[i].bank = rd16(r + 22);
        presets_[i].bag = rd16(r + 24);
    }
    auto read_bags = [&](int i, std::vector<uint16_t>& out) {
        out.resize(count(i));
        // Only the first word of a 4-byte bag record, its generator index, is kept; the modulator
        // index is dropped.
        for (size_t k = 0; k < out.size(); ++k) out[k] = rd16(t.at(i) + 4 * k);
    };
    auto read_gens = [&](int i, std::vector<generator>& out) {
        out.resize(count(i));
        for (size_t k = 0; k < out.size(); ++k) out[k] = {rd16(t.at(i) + 4 * k), rd16(t.at(i) + 4 * k + 2)};
    };
    read_bags(1, pbag_);
    read_gens(3, pgen_);
    inst_.resize(count(4));
    // Of the 22-byte instrument record only the bag index, after the 20-byte name, is kept.
    for (size_t k = 0; k < inst_.size(); ++k) inst_[k] = rd16(t.at(4) + 22 * k + 20);
    read_bags(5, ibag_);
    read_gens(7, igen_);
    pmod_count_ = t.count[2];
    imod_count_ = t.count[6];
    sample_headers_.resize(count(8));
    for (size_t k = 0; k < sample_headers_.size(); ++k) {
        const uint8_t* r = t.at(8) + 46 * k;
        sf2_sample& s = sample_headers_[k];
        copy_name(s.name, r);
        s.start = rd32(r + 20);
        s.end = rd32(r + 24);
        s.loop_start = rd32(r + 28);
        s.loop_end = rd32(r + 32);
        s.sample_rate = rd32(r + 36);
        s.original_pitch = r[40];
        s.pitch_correction = static_cast<int8_t>(r[41]);
        s.sample_link = rd16(r + 42);
        s.sample_type = rd16(r + 44);
    }

    // The samples, read straight into a block with zero frames on each side
    // (16-bit little-endian, as both targets store them).
    sample_count_ = sample_offset >= 0 ? static_cast<uint32_t>(t.count[9]) : 0;
    // Everything starts as zeros, so the padding is silent and the block exists even when the file
    // has no samples.
    samples_.assign(static_cast<size_t>(sample_count_) + 2 * kPadFrames, 0);
    if (sample_count_ > 0) {
        const uint64_t at = riff.is_memory_image() ? start + static_cast<uint64_t>(sample_offset)
                                                   : static_cast<uint64_t>(sample_offset);
        const size_t bytes = static_cast<size_t>(sample_count_) * 2;
        // A failed seek leaves this at 0. Whatever was not read becomes silence, while
        // sample_count_ keeps the announced size, so sample headers are still checked against the
        // full block.
        size_t got = 0;
        if (file.Seek(static_cast<int64_t>(at), CFile::begin)) got = file.Read(samples_.data() + kPadFrames, bytes);
        if (got < bytes) std::memset(reinterpret_cast<uint8_t*>(samples_.data() + kPadFrames) + got, 0, bytes - got);
    }
    // Needs all the tables and sample_count_ in place, and must run before any zone is built.
    validate();
    return 0;
}

// Makes the indices read from the file usable without further checks. Preset bag starts of 0, 2, 5
// with five usable bags give the ranges 0 to 2 and 2 to 5, the end excluded. A range that runs
// backwards or past its target table is left as bag_range{}.
void SoundFontBank::validate() {
    // A record's range runs to the next record's start; the last record of
    // each table is the terminal one.
    auto ranges = [](const auto& first_of, size_t target_size, auto start_of, std::vector<bag_range>& out) {
        out.assign(first_of.size() > 0 ? first_of.size() - 1 : 0, bag_range{});
        for (size_t i = 0; i < out.size(); ++i) {
            const uint32_t a = start_of(first_of[i]);
            const uint32_t b = start_of(first_of[i + 1]);
            if (a <= b && b <= target_size) out[i] = {a, b};
        }
    };
    auto plain = [](uint16_t v) { return static_cast<uint32_t>(v); };
    // The terminal bag is left out of the target size, so every bag that a preset or instrument
    // range reaches has its own entry in pbag_gens_ or ibag_gens_.
    const size_t pbags = pbag_.empty() ? 0 : pbag_.size() - 1;
    const size_t ibags = ibag_.empty() ? 0 : ibag_.size() - 1;
    ranges(presets_, pbags, [](const sf2_preset& p) { return static_cast<uint32_t>(p.bag); }, preset_bags_);
    ranges(pbag_, pgen_.size(), plain, pbag_gens_);
    ranges(inst_, ibags, plain, inst_bags_);
    ranges(ibag_, igen_.size(), plain, ibag_gens_);

    // The terminal header gets no entry, which makes its index invalid in sample_index_valid.
    sample_valid_.assign(sample_headers_.empty() ? 0 : sample_headers_.size() - 1, 0);
    for (size_t i = 0; i < sample_valid_.size(); ++i) {
        const sf2_sample& s = sample_headers_[i];
        sample_valid_[i] = s.start <= s.end && s.end <= sample_count_ ? 1 : 0;
    }

    // Room for the largest selection of every channel, made once.
    size_t most = 0;
    // Counts the instrument bags that each preset can pull in. Global and invalid bags are counted
    // too though they yield no zone, so the figure is an upper bound until the cap applies. A
    // channel plays one preset at a time, hence the largest preset and not the sum.
    for (size_t p = 0; p < preset_bags_.size(); ++p) {
        size_t n = 0;
        for (uint32_t b = preset_bags_[p].first; b < preset_bags_[p].end; ++b)
            for (uint32_t g = pbag_gens_[b].first; g < pbag_gens_[b].end; ++g)
                if (pgen_[g].number == SF2_INSTRUMENT && instrument_index_valid(pgen_[g].amount))
                    n += inst_bags_[pgen_[g].amount].end - inst_bags_[pgen_[g].amount].first;
        most = std::max(most, std::min(n, kMaxChannelZones));
    }
    max_channel_zones_ = most;
    zones_.clear();
    zones_.reserve(kChannels * most);
}

bool SoundFontBank::sample_index_valid(uint32_t index) const {
    return index < sample_valid_.size() && sample_valid_[index] != 0;
}

// inst_bags_ has no entry for the terminal instrument, so that index is refused too.
bool SoundFontBank::instrument_index_valid(uint32_t index) const { return index < inst_bags_.size(); }

// A channel out of range is ignored, and a program equal to the current one costs no rebuild.
void SoundFontBank::sf2_set_program(int ch, int program) {
    if (ch < 0 || ch >= kChannels) return;
    channel_state& c = channels_[ch];
    if (c.program.load(std::memory_order_relaxed) == program) return;
    const auto p = static_cast<int8_t>(program);
    c.program.store(p, std::memory_order_relaxed);
    sf2_build_channel_zones(ch, c.bank.load(std::memory_order_relaxed), p);
}

void SoundFontBank::sf2_set_bank(int ch, int bank) {
    if (ch < 0 || ch >= kChannels) return;
    channel_state& c = channels_[ch];
    if (c.bank.load(std::memory_order_relaxed) == bank) return;
    const auto b = static_cast<uint8_t>(bank);
    c.bank.store(b, std::memory_order_relaxed);
    const int8_t program = c.program.load(std::memory_order_relaxed);
    // A negative program means none is selected: the bank is only stored then, and the next
    // sf2_set_program uses it. Otherwise the zones change at once.
    if (program >= 0) sf2_build_channel_zones(ch, b, program);
}

// The terminal record is never matched, and i + 1 keeps an empty table from wrapping below zero.
// Of duplicate presets the first one wins.
int SoundFontBank::preset_index(int bank, int preset) const {
    for (size_t i = 0; i + 1 < presets_.size(); ++i)
        if (presets_[i].bank == bank && presets_[i].preset == preset) return static_cast<int>(i);
    return -1;
}

// The pointer leads into presets_ and holds until the next sf2_read.
const sf2_preset* SoundFontBank::sf2_find_preset(int bank, int preset) const {
    const int i = preset_index(bank, preset);
    return i < 0 ? nullptr : &presets_[static_cast<size_t>(i)];
}

std::string SoundFontBank::sf2_preset_name(int bank, int preset) const {
    const sf2_preset* p = sf2_find_preset(bank, preset);
    return p ? std::string(p->name) : std::string();
}

// Null for a negative index, the terminal header, or a sample whose range does not fit the loaded
// data.
const sf2_sample* SoundFontBank::sf2_sample_header(int index) const {
    return index >= 0 && sample_index_valid(static_cast<uint32_t>(index)) ? &sample_headers_[static_cast<size_t>(index)]
                                                                          : nullptr;
}

// Replaces the channel's zones with those of the preset. The old ones go first, so a bank and
// program without a preset leave the channel with no zones. Of the preset's own generators only
// the instrument and the key and velocity ranges have an effect.
void SoundFontBank::sf2_build_channel_zones(int ch, int bank, int program) {
    zones_.erase(std::remove_if(zones_.begin(), zones_.end(), [ch](const Jzone& z) { return z.channel() == ch; }),
                 zones_.end());
    const int p = preset_index(bank, program);
    if (p < 0) return;
    const bag_range bags = preset_bags_[static_cast<size_t>(p)];
    for (uint32_t b = bags.first; b < bags.end; ++b) {
        const bag_range gens = pbag_gens_[b];
        size_t first = SIZE_MAX;  // no instrument yet
        // Walks backwards because the instrument stands after the ranges that limit it: its zones
        // must exist before they can be narrowed. A range placed after the instrument is met while
        // first is still SIZE_MAX and is ignored, as is a bag without an instrument.
        for (uint32_t g = gens.end; g-- > gens.first;) {
            const generator& gen = pgen_[g];
            if (gen.number == SF2_INSTRUMENT) {
                first = zones_.size();
                if (instrument_index_valid(gen.amount)) sf2_build_instrument_zones(ch, gen.amount);
            } else if ((gen.number == SF2_KEY_RANGE || gen.number == SF2_VEL_RANGE) && first != SIZE_MAX) {
                const int plo = gen.amount & 0xFF, phi = (gen.amount >> 8) & 0xFF;
                // Intersects the range with each zone this instrument just added. An instrument
                // range of 0x4824 (36 to 72) and a preset range of 0x7F3C (60 to 127) give 60 to
                // 72, stored as 0x483C.
                for (size_t z = first; z < zones_.size(); ++z) {
                    const int16_t w = zones_[z].get_generator(gen.number);
                    const int lo = std::max(w & 0xFF, plo);
                    const int hi = std::min((w >> 8) & 0xFF, phi);
                    zones_[z].set_generator(gen.number, static_cast<int16_t>(lo | hi << 8));
                }
            }
        }
    }
}

// Appends one zone for each bag that ends with a valid sample. A bag's generators overwrite the
// defaults in file order, so the last of a repeated number counts.
void SoundFontBank::sf2_build_instrument_zones(int ch, uint32_t instrument) {
    Jzone defaults{};
    std::copy(std::begin(sf2_default_generators), std::end(sf2_default_generators), defaults.words + 1);
    const bag_range bags = inst_bags_[instrument];
    for (uint32_t b = bags.first; b < bags.end; ++b) {
        Jzone z = defaults;
        int last = -1;
        for (uint32_t g = ibag_gens_[b].first; g < ibag_gens_[b].end; ++g) {
            const generator& gen = igen_[g];
            if (gen.number < SF2_GENERATOR_COUNT) z.set_generator(gen.number, static_cast<int16_t>(gen.amount));
            last = gen.number;
        }
        if (last != SF2_SAMPLE) {
            // Its values carry over to the bags after it, and a later global zone builds on the
            // earlier one. An empty bag also comes here and changes nothing.
            defaults = z;  // a global zone
            continue;
        }
        // Generators are stored signed, so the cast restores large indices: sample 40000 is held
        // as -25536.
        if (!sample_index_valid(static_cast<uint16_t>(z.get_generator(SF2_SAMPLE)))) continue;
        if (zones_.size() >= zones_.capacity()) return;  // never grows once read
        z.words[0] = static_cast<int16_t>(ch);
        zones_.push_back(z);
    }
}

// Searches from the end, so where zones of a channel overlap the one built last wins. The pointer
// leads into zones_: rebuilding any channel can move or overwrite what it points to.
const Jzone* SoundFontBank::sf2_find_zone(int ch, int key, int velocity) const {
    for (size_t i = zones_.size(); i-- > 0;)
        if (zones_[i].matches(ch, key, velocity)) return &zones_[i];
    return nullptr;
}

// Calls f in file order for each valid instrument of preset p, repeats included. p must be an
// index into preset_bags_, as preset_index returns.
template <class F>
void SoundFontBank::for_each_instrument(uint32_t p, F f) const {
    const bag_range bags = preset_bags_[p];
    for (uint32_t b = bags.first; b < bags.end; ++b)
        for (uint32_t g = pbag_gens_[b].first; g < pbag_gens_[b].end; ++g)
            if (pgen_[g].number == SF2_INSTRUMENT && instrument_index_valid(pgen_[g].amount)) f(pgen_[g].amount);
}

// Sets any when a zone has a valid sample, and ram when at least one of those is not a ROM sample.
// It takes the same bags as sf2_build_instrument_zones, those whose last generator is the sample.
void SoundFontBank::instrument_samples(uint32_t instrument, bool& any, bool& ram) const {
    any = ram = false;
    const bag_range bags = inst_bags_[instrument];
    for (uint32_t b = bags.first; b < bags.end; ++b) {
        const bag_range gens = ibag_gens_[b];
        // An empty bag has no last generator; without this test the next line would read one
        // outside the bag.
        if (gens.first == gens.end) continue;
        const generator& last = igen_[gens.end - 1];
        if (last.number != SF2_SAMPLE || !sample_index_valid(last.amount)) continue;
        any = true;
        if (!(sample_headers_[last.amount].sample_type & SF2_ROM_SAMPLE)) ram = true;
    }
}

// Returns 0 when there is a sample in the file's own data, 2 when all usable samples are in ROM,
// and 1 when the preset, its instrument or a valid sample is missing.
int SoundFontBank::sf2_preset_sample_kind(int bank, int preset) const {
    const int p = preset_index(bank, preset);
    if (p < 0) return 1;
    int64_t instrument = -1;
    // Each call overwrites the previous one, so the preset's last valid instrument decides alone.
    for_each_instrument(static_cast<uint32_t>(p), [&](uint32_t i) { instrument = i; });
    if (instrument < 0) return 1;
    bool any = false, ram = false;
    instrument_samples(static_cast<uint32_t>(instrument), any, ram);
    if (!any) return 1;
    return ram ? 0 : 2;
}

// Here every instrument of every preset in the bank counts, and the search ends after the first
// preset with a RAM sample. The result is true whenever none is found, also for a bank number that
// no preset uses, but false when no presets are loaded.
bool SoundFontBank::sf2_bank_is_rom_only(int bank) const {
    if (presets_.empty()) return false;
    bool ram = false;
    for (size_t p = 0; p + 1 < presets_.size() && !ram; ++p) {
        if (presets_[p].bank != bank) continue;
        for_each_instrument(static_cast<uint32_t>(p), [&](uint32_t i) {
            bool any = false, r = false;
            instrument_samples(i, any, r);
            ram = ram || r;
        });
    }
    return !ram;
}
