#pragma once
// The program chunk: the parameter keys, the program names and the value
// texts of one program or of all 128, in the archive's little-endian form.
//
//   magic 852170 | n | n keys | m | m names | n x m value texts | trailer
//
// The keys are parameter ids (852170, and 852154, which matches the
// parameters by position), or parameter names (852218). A bank chunk ends
// with a trailer of our own: the tag "KVcp" and the current program (readers
// that predate it stop before it; a chunk without it leaves the current
// program as it is). A chunk is read and checked whole before anything is
// applied: a damaged or unknown one changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/archive/archive.h"
#include "document/programs/patch_programs.h"

constexpr int32_t kChunkMagic = 852170;            // keys are ids
constexpr int32_t kChunkMagicByPosition = 852154;  // ids, matched by position
constexpr int32_t kChunkMagicByName = 852218;      // keys are names
constexpr int32_t kChunkTrailerTag = 0x7063564B;   // the bytes "KVcp"
constexpr size_t kChunkTrailerSize = 8;            // tag, current program

// The message shown once when stored entries match no parameter.
extern const char* const kParametersNotLoadedText;
// Shown once when a chunk is damaged; nothing of it is applied.
extern const char* const kChunkDamagedText;

// The patch's parameters: outputs after the others, then by name in
// ascending byte order; equal keys keep their children order.
std::vector<generic_parameter*> GetSortedParameters(PatchPrograms& programs);

// One program (the current one) or the bank (programs 0 to 127, then the
// trailer when the current program is one a state may select).
void WriteProgramChunk(CArchive& ar, PatchPrograms& programs, bool one_program);

// A chunk read completely, not yet applied.
struct StagedProgramChunk {
    int32_t magic = 0;
    std::vector<int32_t> ids;
    std::vector<std::string> names;          // the keys of the name form
    std::vector<std::string> program_names;  // m entries
    std::vector<std::string> values;         // n x m, parameter-major
    bool has_trailer = false;
    int32_t current_program = 0;             // the trailer's
    int32_t program_count() const { return static_cast<int32_t>(program_names.size()); }
    size_t key_count() const { return magic == kChunkMagicByName ? names.size() : ids.size(); }
};

// Reads a whole chunk. False for an unknown magic (nothing else read);
// archive errors for a damaged one: counts that the remaining bytes cannot
// hold, a program count of 0 or less, a block that ends early, or bytes
// after the values that are not exactly the trailer.
bool ReadStagedProgramChunk(CArchive& ar, StagedProgramChunk& out);

// How the chunk meets the patch: every value text that a control reads as
// a number is one, and the trailer's program is one a state may select.
bool CheckProgramChunk(PatchPrograms& programs, const StagedProgramChunk& chunk, bool one_program);

// Applies a checked chunk. A one-program chunk loads its first stored
// program into the current program; a bank loads stored program i into
// program i (those from 128 on are dropped) and then makes the trailer's
// program current. Stored entries that match no parameter are dropped with
// one message.
void ApplyProgramChunk(PatchPrograms& programs, const StagedProgramChunk& chunk, bool one_program);

// Reads, checks and applies; archive errors reach the caller, but only
// after nothing was changed.
void ReadProgramChunk(CArchive& ar, PatchPrograms& programs, bool one_program);

// The chunk bytes of one program or the bank.
std::vector<uint8_t> MakeProgramChunk(PatchPrograms& programs, bool one_program);

enum class ChunkVerdict { accepted, unknown, damaged };
// Reads and checks outside data without applying it (every error is
// caught); `out` holds the chunk when it is accepted.
ChunkVerdict StageProgramChunk(PatchPrograms& programs, const void* block, size_t size, bool one_program,
                               StagedProgramChunk& out);
// True when the chunk would be applied (StageProgramChunk accepts it).
bool ProgramChunkFits(PatchPrograms& programs, const void* block, size_t size, bool one_program);
// Stages and applies: a damaged chunk shows kChunkDamagedText and changes
// nothing (another magic is ignored silently). True when a chunk was
// applied.
bool LoadProgramChunk(PatchPrograms& programs, const void* block, size_t size, bool one_program);

// Programs start to end (limited to 0..127) become copies of the current
// program: named "(Copy k) " and the current program's name as it reads at
// that copy (k counting from 1; a range holding the current program renames
// it first, so the copies after it carry both prefixes), and every control
// takes the current program's value.
void CopyPrograms(PatchPrograms& programs, int32_t start, int32_t end);
