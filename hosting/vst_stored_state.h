#pragma once
// The stored state of a "VST Plugin" module as a patch document holds it,
// read completely (every count and size bounded by the bytes left) before
// any of it reaches the plug-in.
#include <cstdint>
#include <string>
#include <vector>

class CArchive;

struct VstStoredState {
    struct Program {
        std::string name;
        std::vector<float> values;
        std::vector<uint8_t> chunk;  // patches before version 39
        bool has_chunk = false;
    };
    std::string name;  // the library's file name
    int32_t unique_id = 0;
    int32_t chunk_flag = 0;
    int32_t parameter_count = 0;
    int32_t program_count = 0;
    int32_t current_program = 0;
    std::vector<uint8_t> bank_chunk;
    bool has_bank_chunk = false;
    std::vector<Program> programs;
    // Controller (high 16 bits, signed) and NRPN number (low 16 bits) per
    // table entry; applied only for patch versions above 63.
    std::vector<int32_t> midi_words;
    bool apply_midi_words = false;
};

// The fields after the module part, by the patch version being read. A
// count or size larger than the bytes left ends the read with an archive
// error.
VstStoredState read_vst_stored_state(CArchive& ar, int32_t version);
