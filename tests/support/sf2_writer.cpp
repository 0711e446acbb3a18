#include "tests/support/sf2_writer.h"

#include <cmath>

Sf2Gen gen(uint16_t number, int amount) { return {number, static_cast<uint16_t>(static_cast<int16_t>(amount))}; }
Sf2Gen gen_range(uint16_t number, int lo, int hi) { return {number, static_cast<uint16_t>(lo | hi << 8)}; }
Sf2Gen gen_instrument(int index) { return {41, static_cast<uint16_t>(index)}; }
Sf2Gen gen_sample(int index) { return {53, static_cast<uint16_t>(index)}; }

Sf2Sample Sf2Sample::sine(const std::string& name, int frames, int periods, uint8_t pitch, int16_t amp) {
    Sf2Sample s;
    s.name = name;
    s.pitch = pitch;
    for (int i = 0; i < frames; ++i)
        s.frames.push_back(static_cast<int16_t>(std::lround(amp * std::sin(2.0 * 3.14159265358979323846 * periods * i / frames))));
    s.loop_start = 0;
    s.loop_end = static_cast<uint32_t>(frames);
    return s;
}

Sf2Sample Sf2Sample::ramp(const std::string& name, int frames, int16_t scale) {
    Sf2Sample s;
    s.name = name;
    for (int i = 0; i < frames; ++i) s.frames.push_back(static_cast<int16_t>(i * scale));
    s.loop_end = static_cast<uint32_t>(frames);
    return s;
}

int Sf2Bank::add_sample(const Sf2Sample& s) {
    samples.push_back(s);
    return static_cast<int>(samples.size()) - 1;
}

int Sf2Bank::add_instrument(const std::string& name, std::vector<Sf2Zone> zones) {
    instruments.push_back({name, std::move(zones)});
    return static_cast<int>(instruments.size()) - 1;
}

int Sf2Bank::add_preset(const std::string& name, int preset, int bank, std::vector<Sf2Zone> zones) {
    presets.push_back({name, static_cast<uint16_t>(preset), static_cast<uint16_t>(bank), std::move(zones)});
    return static_cast<int>(presets.size()) - 1;
}

std::vector<uint32_t> Sf2Bank::sample_starts() const {
    std::vector<uint32_t> out;
    uint32_t at = 0;
    for (const Sf2Sample& s : samples) {
        out.push_back(at);
        at += static_cast<uint32_t>(s.frames.size()) + 46;
    }
    return out;
}

namespace {
void put_name(Bytes& b, const std::string& name) {
    for (size_t i = 0; i < 20; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// Bags and generators of a list of zone lists; `first_bag` of each owner.
void put_zones(const std::vector<const std::vector<Sf2Zone>*>& owners, Bytes& bags, Bytes& gens,
               std::vector<uint16_t>& first_bag) {
    uint16_t bag = 0, g = 0;
    for (const auto* zones : owners) {
        first_bag.push_back(bag);
        for (const Sf2Zone& z : *zones) {
            put_le16(bags, g);
            put_le16(bags, 0);
            ++bag;
            for (const Sf2Gen& x : z.gens) {
                put_le16(gens, x.number);
                put_le16(gens, x.amount);
                ++g;
            }
        }
    }
    first_bag.push_back(bag);
    put_le16(bags, g);  // terminal bag
    put_le16(bags, 0);
    put_le32(gens, 0);  // terminal generator
}
}  // namespace

Bytes Sf2Bank::write(const std::function<void(const std::string&, Bytes&)>& tamper) const {
    std::map<std::string, Bytes> c;
    const std::vector<uint32_t> starts = sample_starts();
    for (const Sf2Sample& s : samples) {
        for (int16_t f : s.frames) put_le16(c["smpl"], static_cast<uint16_t>(f));
        for (int i = 0; i < 46; ++i) put_le16(c["smpl"], 0);
    }
    std::vector<const std::vector<Sf2Zone>*> pz, iz;
    for (const Preset& p : presets) pz.push_back(&p.zones);
    for (const Instrument& i : instruments) iz.push_back(&i.zones);
    std::vector<uint16_t> pfirst, ifirst;
    put_zones(pz, c["pbag"], c["pgen"], pfirst);
    put_zones(iz, c["ibag"], c["igen"], ifirst);
    for (size_t i = 0; i <= presets.size(); ++i) {
        Bytes& b = c["phdr"];
        const bool terminal = i == presets.size();
        put_name(b, terminal ? "EOP" : presets[i].name);
        put_le16(b, terminal ? 0 : presets[i].preset);
        put_le16(b, terminal ? 0 : presets[i].bank);
        put_le16(b, pfirst[i]);
        put_le32(b, 0);
        put_le32(b, 0);
        put_le32(b, 0);
    }
    for (size_t i = 0; i <= instruments.size(); ++i) {
        put_name(c["inst"], i == instruments.size() ? "EOI" : instruments[i].name);
        put_le16(c["inst"], ifirst[i]);
    }
    for (size_t i = 0; i <= samples.size(); ++i) {
        Bytes& b = c["shdr"];
        if (i == samples.size()) {
            put_name(b, "EOS");
            b.resize(b.size() + 26, 0);
            continue;
        }
        const Sf2Sample& s = samples[i];
        put_name(b, s.name);
        put_le32(b, starts[i]);
        put_le32(b, starts[i] + static_cast<uint32_t>(s.frames.size()));
        put_le32(b, starts[i] + s.loop_start);
        put_le32(b, starts[i] + s.loop_end);
        put_le32(b, s.rate);
        b.push_back(s.pitch);
        b.push_back(static_cast<uint8_t>(s.correction));
        put_le16(b, s.link);
        put_le16(b, s.type);
    }
    c["pmod"].assign(10, 0);
    c["imod"].assign(10, 0);
    Bytes ifil;
    put_le16(ifil, 2);
    put_le16(ifil, 1);
    c["ifil"] = ifil;
    if (tamper)
        for (auto& [id, data] : c) tamper(id, data);
    auto ch = [&](const char* id) { return riff_chunk(id, c[id]); };
    return riff_form("sfbk", {riff_list("INFO", {ch("ifil")}), riff_list("sdta", {ch("smpl")}),
                              riff_list("pdta", {ch("phdr"), ch("pbag"), ch("pmod"), ch("pgen"), ch("inst"),
                                                 ch("ibag"), ch("imod"), ch("igen"), ch("shdr")})});
}
