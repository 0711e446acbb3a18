#include "tests/support/smf_builder.h"

namespace {
void put_be16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void put_be32(Bytes& b, uint32_t v) {
    put_be16(b, v >> 16);
    put_be16(b, v & 0xFFFF);
}
void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }
}  // namespace

Bytes smf_vlq(uint32_t v) {
    Bytes groups;
    do {
        groups.insert(groups.begin(), static_cast<uint8_t>(v & 0x7F));
        v >>= 7;
    } while (v);
    for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
    return groups;
}

SmfTrack& SmfTrack::msg(uint32_t delta, uint8_t status, std::vector<uint8_t> data) {
    append(bytes, smf_vlq(delta));
    bytes.push_back(status);
    append(bytes, data);
    return *this;
}
SmfTrack& SmfTrack::on(uint32_t delta, int channel, int note, int velocity) {
    return msg(delta, static_cast<uint8_t>(0x90 | channel), {static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
}
SmfTrack& SmfTrack::off(uint32_t delta, int channel, int note) {
    return msg(delta, static_cast<uint8_t>(0x80 | channel), {static_cast<uint8_t>(note), 0});
}
SmfTrack& SmfTrack::data(uint32_t delta, std::vector<uint8_t> data) {
    append(bytes, smf_vlq(delta));
    append(bytes, data);
    return *this;
}
SmfTrack& SmfTrack::meta(uint32_t delta, uint8_t type, const Bytes& data) {
    append(bytes, smf_vlq(delta));
    bytes.push_back(0xFF);
    bytes.push_back(type);
    append(bytes, smf_vlq(static_cast<uint32_t>(data.size())));
    append(bytes, data);
    return *this;
}
SmfTrack& SmfTrack::tempo(uint32_t delta, uint32_t m) {
    return meta(delta, 0x51, {static_cast<uint8_t>(m >> 16), static_cast<uint8_t>(m >> 8), static_cast<uint8_t>(m)});
}
SmfTrack& SmfTrack::sysex(uint32_t delta, const Bytes& data) {
    append(bytes, smf_vlq(delta));
    bytes.push_back(0xF0);
    append(bytes, smf_vlq(static_cast<uint32_t>(data.size())));
    append(bytes, data);
    return *this;
}
SmfTrack& SmfTrack::end(uint32_t delta) { return meta(delta, 0x2F, {}); }
SmfTrack& SmfTrack::raw(const Bytes& b) {
    append(bytes, b);
    return *this;
}

Bytes smf_chunk_sized(const std::string& id, uint32_t declared, const Bytes& data) {
    Bytes b(id.begin(), id.end());
    b.resize(4, ' ');
    put_be32(b, declared);
    append(b, data);
    return b;
}
Bytes smf_chunk(const std::string& id, const Bytes& data) {
    return smf_chunk_sized(id, static_cast<uint32_t>(data.size()), data);
}
Bytes smf_track(const SmfTrack& t) { return smf_chunk("MTrk", t.bytes); }

Bytes smf_file_announcing(uint16_t format, uint16_t tracks, uint16_t division, const std::vector<Bytes>& chunks) {
    Bytes header;
    put_be16(header, format);
    put_be16(header, tracks);
    put_be16(header, division);
    Bytes file = smf_chunk("MThd", header);
    for (const Bytes& c : chunks) append(file, c);
    return file;
}
Bytes smf_file(uint16_t format, uint16_t division, const std::vector<Bytes>& chunks) {
    uint16_t tracks = 0;
    for (const Bytes& c : chunks) tracks += (c.size() >= 4 && c[0] == 'M' && c[1] == 'T' && c[2] == 'r' && c[3] == 'k');
    return smf_file_announcing(format, tracks, division, chunks);
}
