#include "document/programs/fx_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/conversions.h"
#include "common/replacing_file.h"
#include "document/message_box.h"

const char* const kFxCouldNotOpenText = "Couldn't open file.\n";
const char* const kFxSaveDisabledText = "Save Disabled by plugin";
const char* const kFxNotCompatibleText = "This file not compatible\n";

namespace {

// Installed once by the first instance (or a test), read by all.
std::atomic<FxFileServices*> g_services{nullptr};

void put_be32(uint8_t* at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

int32_t get_be32(const uint8_t* at) {
    return static_cast<int32_t>(uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3]);
}

// True when the user gave no name (or a cancelled dialog).
bool choose_file_name(const std::string& extension, bool for_reading, std::string& file_name) {
    FxFileServices* services = g_services.load();
    if (file_name.empty()) {
        if (!services || services->BrowseForFile(file_name, extension, for_reading) != 1) return true;
    }
    if (services) file_name = services->ResolveFileName(file_name, extension);
    return file_name.empty();
}

bool open_file(std::FILE*& file, bool for_reading, const std::string& file_name) {
    file = std::fopen(file_name.c_str(), for_reading ? "rb" : "wb");
    if (file) return false;
    show_message_box(kFxCouldNotOpenText);
    return true;
}

bool read_all(std::FILE* f, void* data, size_t n) { return n == 0 || std::fread(data, 1, n, f) == n; }

bool id_accepted(ProgramFileOwner& owner, int32_t fx_id) {
    const int32_t own = owner.GetUniqueId();
    return fx_id == own || fx_id == kFxAnyPatchId || own == kFxAnyPatchId;
}

}  // namespace

FxFileServices* fx_file_services() { return g_services.load(); }
void set_fx_file_services(FxFileServices* services) { g_services.store(services); }

std::array<uint8_t, kFxHeaderSize> encode_fx_header(const FxHeader& h) {
    std::array<uint8_t, kFxHeaderSize> b{};
    put_be32(&b[0], h.chunk_magic);
    put_be32(&b[4], h.byte_size);
    put_be32(&b[8], h.fx_magic);
    put_be32(&b[12], h.format_version);
    put_be32(&b[16], h.fx_id);
    put_be32(&b[20], h.fx_version);
    put_be32(&b[24], h.program_count);
    std::memcpy(&b[28], h.name, sizeof h.name);
    put_be32(&b[56], h.chunk_size);
    return b;
}

FxHeader decode_fx_header(const uint8_t* b) {
    FxHeader h;
    h.chunk_magic = get_be32(b);
    h.byte_size = get_be32(b + 4);
    h.fx_magic = get_be32(b + 8);
    h.format_version = get_be32(b + 12);
    h.fx_id = get_be32(b + 16);
    h.fx_version = get_be32(b + 20);
    h.program_count = get_be32(b + 24);
    std::memcpy(h.name, b + 28, sizeof h.name);
    h.chunk_size = get_be32(b + 56);
    return h;
}

void FillFxHeader(ProgramFileOwner& owner, FxHeader& header, int32_t fx_magic) {
    header = FxHeader();
    header.chunk_magic = kFxChunkMagic;
    header.fx_magic = fx_magic;
    header.format_version = 1;
    header.fx_id = owner.GetUniqueId();
    header.fx_version = owner.GetPluginVersion();
    header.program_count = 1;
}

bool ChooseFxFileName(const std::string& extension, bool for_reading, std::string& file_name) {
    return choose_file_name(extension, for_reading, file_name);
}

bool OpenFxFile(std::FILE*& file, const std::string& extension, bool for_reading, std::string& file_name) {
    file = nullptr;
    if (choose_file_name(extension, for_reading, file_name)) return true;
    return open_file(file, for_reading, file_name);
}

void SavePrograms(ProgramFileOwner& owner, bool one_program, const std::string& file_name) {
    if (owner.UsesFxFiles())
        SaveFxFile(owner, one_program, file_name);
    else
        owner.SaveProgramsOther(one_program, file_name);
}

void LoadPrograms(ProgramFileOwner& owner, bool one_program, const std::string& file_name) {
    if (owner.UsesFxFiles())
        LoadFxFile(owner, one_program, file_name);
    else
        owner.LoadProgramsOther(one_program, file_name);
    owner.OnProgramsLoaded();
}

void SaveFxFile(ProgramFileOwner& owner, bool one_program, const std::string& file_name) {
    const std::string extension = one_program ? "fxp" : "fxb";
    std::string name = file_name;
    if (choose_file_name(extension, false, name)) return;
    FxHeader header;
    FillFxHeader(owner, header, one_program ? kFxProgramMagic : kFxBankMagic);
    void* chunk = nullptr;
    const int32_t n = owner.GetChunk(&chunk, one_program);
    if (n <= 0 || !chunk) {
        show_message_box(kFxSaveDisabledText);
        return;
    }
    if (one_program) {
        header.chunk_size = n;
        copy_to_buffer(owner.GetCurrentProgramName(), header.name, 20);
        header.byte_size = 52 + n;
    } else {
        header.program_count = owner.GetProgramCount();
        header.byte_size = 152 + n;
    }
    const auto head = encode_fx_header(header);
    std::vector<uint8_t> bytes(head.begin(), head.end());
    if (!one_program) {
        bytes.resize(kFxBankChunkOffset, 0);
        put_be32(&bytes[kFxBankChunkOffset - 4], n);
    }
    const auto* data = static_cast<const uint8_t*>(chunk);
    bytes.insert(bytes.end(), data, data + n);
    if (!write_replacing_file(name, bytes.data(), bytes.size())) show_message_box(kFxCouldNotOpenText);
}

void LoadFxFile(ProgramFileOwner& owner, bool one_program, const std::string& file_name) {
    const std::string extension = one_program ? "fxp" : "fxb";
    std::string name = file_name;
    std::FILE* f = nullptr;
    if (OpenFxFile(f, extension, true, name)) return;
    std::error_code error;
    const uint64_t length = std::filesystem::file_size(std::filesystem::path(name), error);
    std::vector<uint8_t> chunk;
    FxHeader header;
    bool ok = !error && length >= kFxHeaderSize;
    if (ok) {
        uint8_t bytes[kFxHeaderSize];
        ok = read_all(f, bytes, sizeof bytes);
        if (ok) header = decode_fx_header(bytes);
    }
    if (ok) {
        ok = header.chunk_magic == kFxChunkMagic &&
             header.fx_magic == (one_program ? kFxProgramMagic : kFxBankMagic) && id_accepted(owner, header.fx_id);
    }
    uint64_t chunk_offset = kFxHeaderSize;
    if (ok && !one_program) {
        chunk_offset = kFxBankChunkOffset;
        uint8_t reserved[100];
        ok = length >= kFxBankChunkOffset && read_all(f, reserved, sizeof reserved);
        if (ok) header.chunk_size = get_be32(&reserved[96]);
    }
    if (ok) {
        // The chunk ends where the stated size and the file end.
        const uint64_t stated_end = uint64_t{8} + static_cast<uint32_t>(header.byte_size);
        const uint64_t chunk_end = chunk_offset + static_cast<uint32_t>(header.chunk_size);
        ok = header.byte_size >= 0 && header.chunk_size >= 0 && stated_end == length && chunk_end == stated_end;
    }
    if (ok) {
        chunk.resize(static_cast<size_t>(header.chunk_size));
        ok = read_all(f, chunk.data(), chunk.size());
    }
    std::fclose(f);
    // The whole file is checked before anything of it is applied.
    ok = ok && owner.AcceptsChunk(chunk.data(), header.chunk_size, one_program);
    if (!ok) {
        show_message_box(kFxNotCompatibleText);
        return;
    }
    if (one_program) {
        const char* name_end = std::find(header.name, header.name + sizeof header.name, '\0');
        owner.SetCurrentProgramName(std::string(static_cast<const char*>(header.name), name_end));
    }
    owner.SetChunk(chunk.data(), header.chunk_size, one_program);
}
