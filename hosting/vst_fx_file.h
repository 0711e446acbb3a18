#pragma once
// Program (fxp) and bank (fxb) files of a hosted plug-in in the parameter
// form: big-endian words, a 56-byte record header per program after the
// 156-byte bank header.
#include <cstdint>
#include <string>
#include <vector>

struct VstFxProgram {
    int32_t fx_id = 0;
    int32_t fx_version = 0;
    std::string name;  // at most 27 characters are stored
    std::vector<float> values;
};

struct VstFxFile {
    bool bank = false;
    int32_t fx_id = 0;
    int32_t fx_version = 0;
    std::vector<VstFxProgram> programs;
};

std::vector<uint8_t> write_vst_fx_file(const VstFxFile& file);

// Reads a file of that kind, keeping at most `max_values` values per
// program (the rest are skipped) and at most `max_programs` programs.
// False, with `error` set, for a wrong magic or a file that ends early.
bool read_vst_fx_file(const std::vector<uint8_t>& bytes, bool bank, int32_t max_values, int32_t max_programs,
                      VstFxFile& file, std::string& error);

constexpr size_t kFxProgramHeader = 56;
constexpr size_t kFxBankHeader = 156;
