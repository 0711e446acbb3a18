/*
 * Reads a module's stored fields from an archive in their fixed order, branching on the patch
 * version and the chunk flag. The plug-in's contents come in one of three forms: a chunk for the
 * whole bank, a chunk per program, or plain values per program. Each count passes bounded_count
 * before a vector is sized by it, so damaged data ends in an archive error, not a huge allocation.
 */
#include "hosting/vst_stored_state.h"

#include "common/paths.h"
#include "document/archive/archive.h"
#include "document/archive/archive_exception.h"

namespace {

// A count of items of at least `item_bytes` each that must fit the bytes left.
int32_t bounded_count(CArchive& ar, int32_t n, uint64_t item_bytes, const char* what) {
    // A negative count is taken as an empty list. The product below is 64-bit and cannot wrap:
    // 1000 items of 4 bytes need 4000, so 3999 bytes left is an error.
    if (n < 0) n = 0;
    if (item_bytes > 0 && static_cast<uint64_t>(n) * item_bytes > ar.BytesRemaining())
        throw_archive_error(CArchiveException::generic,
                            std::string("VST Plugin: the stored ") + what + " is larger than the data left.");
    return n;
}

std::vector<uint8_t> read_block(CArchive& ar, int32_t size) {
    const int32_t n = bounded_count(ar, size, 1, "chunk");
    std::vector<uint8_t> block(static_cast<size_t>(n));
    if (n > 0 && ar.ReadRaw(block.data(), block.size()) != block.size())
        throw_archive_error(CArchiveException::endOfFile);
    return block;
}

std::string file_part(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

VstStoredState read_vst_stored_state(CArchive& ar, int32_t v) {
    VstStoredState s;
    s.name = ar.ReadString();
    // Up to version 54 no identifier is stored, so unique_id stays 0, and the name is cut to the
    // part after its last backslash.
    if (v > 54)
        s.unique_id = ar.ReadInt();
    else
        s.name = file_part(s.name);
    s.chunk_flag = ar.ReadInt();
    s.parameter_count = ar.ReadInt();
    s.program_count = ar.ReadInt();
    s.current_program = ar.ReadInt();
    if (v > 38 && s.chunk_flag != 0) {
        const int32_t size = ar.ReadInt();
        s.bank_chunk = read_block(ar, size);
        s.has_bank_chunk = true;
    }
    const bool values = s.chunk_flag == 0;
    const bool old_chunks = s.chunk_flag != 0 && v < 39;
    // With chunks no values follow, so params is 0 and a program needs at least 1 byte; with 16
    // values it needs 65.
    const int32_t params = values ? bounded_count(ar, s.parameter_count, 4, "parameter count") : 0;
    // Each program holds at least its name's length byte (and its values).
    const int32_t programs = bounded_count(ar, s.program_count, 1 + 4ull * static_cast<uint64_t>(params), "program count");
    s.programs.resize(static_cast<size_t>(programs));
    for (VstStoredState::Program& p : s.programs) {
        p.name = ar.ReadString();
        if (values) {
            p.values.resize(static_cast<size_t>(params));
            for (float& x : p.values) x = ar.ReadFloat();
        } else if (old_chunks) {
            const int32_t size = ar.ReadInt();
            p.chunk = read_block(ar, size);
            p.has_chunk = true;
        }
    }
    if (v > 41) {
        const int32_t n = bounded_count(ar, ar.ReadInt(), 4, "controller list");
        s.midi_words.resize(static_cast<size_t>(n));
        for (int32_t& w : s.midi_words) w = ar.ReadInt();
        s.apply_midi_words = v > 63;
    }
    return s;
}
