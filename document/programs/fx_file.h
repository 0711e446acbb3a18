#pragma once
// Program (fxp) and bank (fxb) files in their opaque-chunk form: a 60-byte
// header of big-endian fields, the program name for one program, then the
// owner's chunk.
//
//   0 "CcnK" | 4 byte size | 8 "FPCh"/"FBCh" | 12 version 1 | 16 fx id
//   20 fx version | 24 program count | 28 name (fxp) | 56 chunk size (fxp)
//   fxb: zeros up to 156 | 156 chunk size | 160 chunk
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The program interface of a module that keeps stored programs, with the
// base behaviour of each operation.
class ProgramFileOwner {
public:
    virtual ~ProgramFileOwner() = default;
    // After programs were loaded from a file.
    virtual void OnProgramsLoaded() {}
    // Programs go to fxp/fxb files; else the owner's own file form.
    virtual bool UsesFxFiles() { return true; }
    virtual void SaveProgramsOther(bool one_program, const std::string& file_name) {}
    virtual void LoadProgramsOther(bool one_program, const std::string& file_name) {}
    virtual int32_t GetUniqueId() { return 0; }
    virtual int32_t GetPluginVersion() { return 0; }
    virtual void SetCurrentProgramName(const std::string& name) {}
    virtual std::string GetCurrentProgramName() { return {}; }
    virtual int32_t GetProgramCount() { return 128; }
    // The chunk's length (0: no chunk); the block stays the owner's until
    // its next chunk request.
    virtual int32_t GetChunk(void** block, bool one_program) { return 0; }
    // The caller keeps the block.
    virtual int32_t SetChunk(const void* block, int32_t size, bool one_program) { return 0; }
    // False when SetChunk would refuse the chunk (a file holding it is then
    // refused before anything of it is applied).
    virtual bool AcceptsChunk(const void* block, int32_t size, bool one_program) { return true; }
};

// File dialogs and name completion as the application offers them. Without
// them an empty name is a cancelled dialog and names are taken as given.
class FxFileServices {
public:
    virtual ~FxFileServices() = default;
    // 1 when the user chose a file (its name in `file_name`).
    virtual int BrowseForFile(std::string& file_name, const std::string& extension, bool for_reading) = 0;
    // The full name: extension added when missing, folder of its file type.
    virtual std::string ResolveFileName(const std::string& file_name, const std::string& extension) = 0;
};
FxFileServices* fx_file_services();
void set_fx_file_services(FxFileServices* services);

constexpr int32_t kFxChunkMagic = 0x43636E4B;    // "CcnK"
constexpr int32_t kFxProgramMagic = 0x46504368;  // "FPCh"
constexpr int32_t kFxBankMagic = 0x46424368;     // "FBCh"
constexpr int32_t kFxAnyPatchId = 0x4B566474;    // "KVdt"
constexpr size_t kFxHeaderSize = 60;
constexpr size_t kFxBankChunkOffset = 160;

extern const char* const kFxCouldNotOpenText;
extern const char* const kFxSaveDisabledText;
extern const char* const kFxNotCompatibleText;

// The header in machine order; the files hold its fields big-endian.
struct FxHeader {
    int32_t chunk_magic = 0;
    int32_t byte_size = 0;
    int32_t fx_magic = 0;
    int32_t format_version = 0;
    int32_t fx_id = 0;
    int32_t fx_version = 0;
    int32_t program_count = 0;
    char name[28] = {};
    int32_t chunk_size = 0;
};
std::array<uint8_t, kFxHeaderSize> encode_fx_header(const FxHeader& header);
FxHeader decode_fx_header(const uint8_t* bytes);

// Zeroed, then "CcnK", the fx magic, version 1, the owner's id and version,
// program count 1.
void FillFxHeader(ProgramFileOwner& owner, FxHeader& header, int32_t fx_magic);

// Asks for a name when it is empty (a cancelled dialog fails silently),
// completes it and opens the file for reading or creates it. True on
// failure ("Couldn't open file.\n" when opening failed).
bool OpenFxFile(std::FILE*& file, const std::string& extension, bool for_reading, std::string& file_name);
// The name step of OpenFxFile alone: asks when the name is empty and
// completes it. True when there is no name (a cancelled dialog).
bool ChooseFxFileName(const std::string& extension, bool for_reading, std::string& file_name);

void SavePrograms(ProgramFileOwner& owner, bool one_program, const std::string& file_name);
// Then OnProgramsLoaded.
void LoadPrograms(ProgramFileOwner& owner, bool one_program, const std::string& file_name);
// The chunk is taken before the file is written: an owner that gives none
// ("Save Disabled by plugin") leaves an existing file as it was. The file
// is replaced only by a whole new one ("Couldn't open file.\n" when that
// fails; the old file stays).
void SaveFxFile(ProgramFileOwner& owner, bool one_program, const std::string& file_name);
// A file whose magics, id or sizes do not fit (the chunk must end where the
// file ends), or whose chunk the owner does not accept, is refused with
// "This file not compatible\n" and nothing is loaded. Accepts the owner's
// own id and "KVdt" (and any id when the owner's id is "KVdt").
void LoadFxFile(ProgramFileOwner& owner, bool one_program, const std::string& file_name);
