#include "tests/support/riff_writer.h"

void put_le16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put_le32(Bytes& b, uint32_t v) {
    put_le16(b, v & 0xFFFF);
    put_le16(b, v >> 16);
}

namespace {
void put_id(Bytes& b, const std::string& id) {
    for (size_t i = 0; i < 4; ++i) b.push_back(i < id.size() ? static_cast<uint8_t>(id[i]) : ' ');
}

Bytes with_type(const std::string& id, const std::string& type, const std::vector<Bytes>& children) {
    Bytes data;
    put_id(data, type);
    for (const Bytes& c : children) data.insert(data.end(), c.begin(), c.end());
    return riff_chunk(id, data);
}
}  // namespace

Bytes riff_chunk_sized(const std::string& id, uint32_t declared, const Bytes& data, bool pad) {
    Bytes b;
    put_id(b, id);
    put_le32(b, declared);
    b.insert(b.end(), data.begin(), data.end());
    if (pad && (data.size() & 1)) b.push_back(0);
    return b;
}

Bytes riff_chunk(const std::string& id, const Bytes& data) {
    return riff_chunk_sized(id, static_cast<uint32_t>(data.size()), data);
}

Bytes riff_list(const std::string& type, const std::vector<Bytes>& children) { return with_type("LIST", type, children); }
Bytes riff_form(const std::string& type, const std::vector<Bytes>& children) { return with_type("RIFF", type, children); }
