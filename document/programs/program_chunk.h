#pragma once
// The program chunk: the parameter keys, the program names and the value
// texts of one program or of all 128, in the archive's little-endian form.
//
//   magic 852170 | n | n keys | m | m names | n x m value texts
//
// The keys are parameter ids (852170, and 852154, which matches the
// parameters by position), or parameter names (852218). A chunk is read
// whole before anything is applied: a damaged or unknown one changes
// nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/archive/archive.h"
#include "document/programs/patch_programs.h"

constexpr int32_t kChunkMagic = 852170;            // keys are ids
constexpr int32_t kChunkMagicByPosition = 852154;  // ids, matched by position
constexpr int32_t kChunkMagicByName = 852218;      // keys are names

// The message shown once when stored entries match no parameter.
extern const char* const kParametersNotLoadedText;
// Shown once when a chunk is damaged; nothing of it is applied.
extern const char* const kChunkDamagedText;

// The patch's parameters: outputs after the others, then by name in
// ascending byte order; equal keys keep their children order.
std::vector<generic_parameter*> GetSortedParameters(PatchPrograms& programs);

// One program (the current one) or the bank (programs 0 to 127).
void WriteProgramChunk(CArchive& ar, PatchPrograms& programs, bool one_program);

// A chunk read completely, not yet applied.
struct StagedProgramChunk {
    int32_t magic = 0;
    std::vector<int32_t> ids;
    std::vector<std::string> names;          // the keys of the name form
    std::vector<std::string> program_names;  // m entries
    std::vector<std::string> values;         // n x m, parameter-major
    int32_t program_count() const { return static_cast<int32_t>(program_names.size()); }
};

// Reads a whole chunk. False for an unknown magic (nothing else read);
// archive errors for a damaged one (counts that the remaining bytes cannot
// hold, a program count of 0 or less, a block that ends early).
bool ReadStagedProgramChunk(CArchive& ar, StagedProgramChunk& out);

// Applies a staged chunk. A one-program chunk loads its first stored program
// into the current program; a bank loads stored program i into program i
// (those from 128 on are dropped). Stored entries that match no parameter
// are dropped with one message.
void ApplyProgramChunk(PatchPrograms& programs, const StagedProgramChunk& chunk, bool one_program);

// Reads and applies; archive errors reach the caller, but only after
// nothing was changed.
void ReadProgramChunk(CArchive& ar, PatchPrograms& programs, bool one_program);

// The chunk bytes of one program or the bank.
std::vector<uint8_t> MakeProgramChunk(PatchPrograms& programs, bool one_program);
// Outside data: every error is caught here, and a damaged chunk shows
// kChunkDamagedText (another magic is ignored silently). True when a chunk
// was applied.
bool LoadProgramChunk(PatchPrograms& programs, const void* block, size_t size, bool one_program);

// Programs start to end (limited to 0..127) become copies of the current
// program: named "(Copy k) " and the current program's name as it was
// before the copy (k counting from 1), and every control takes the current
// program's value.
void CopyPrograms(PatchPrograms& programs, int32_t start, int32_t end);
