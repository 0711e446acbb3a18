#pragma once
// Test-side writer of RIFF files: chunks, LIST chunks and the RIFF form,
// each a byte vector. Odd-sized data gets its pad byte.
//
//   auto bytes = riff_form("WAVE", {riff_chunk("fmt ", fmt), riff_chunk("data", pcm)});
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

void put_le16(Bytes& b, uint32_t v);
void put_le32(Bytes& b, uint32_t v);
// A chunk with its identifier, its data size (the data's own unless given)
// and its data, padded to an even length.
Bytes riff_chunk(const std::string& id, const Bytes& data);
Bytes riff_chunk_sized(const std::string& id, uint32_t declared_size, const Bytes& data, bool pad = true);
// "LIST" / "RIFF" with the type and the children one after another.
Bytes riff_list(const std::string& type, const std::vector<Bytes>& children);
Bytes riff_form(const std::string& type, const std::vector<Bytes>& children);
