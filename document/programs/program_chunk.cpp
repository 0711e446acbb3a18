#include "document/programs/program_chunk.h"

#include <algorithm>

#include "document/archive/byte_source.h"
#include "document/control.h"
#include "document/message_box.h"

const char* const kParametersNotLoadedText = "Some parameters could not be loaded";
const char* const kChunkDamagedText = "The stored patch settings are damaged and were not loaded.";

std::vector<generic_parameter*> GetSortedParameters(PatchPrograms& programs) {
    std::vector<generic_parameter*> list = programs.GetProgramParameters();
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    struct Key {
        bool output;
        std::string name;
    };
    std::vector<std::pair<Key, generic_parameter*>> keyed;
    keyed.reserve(list.size());
    for (generic_parameter* p : list) keyed.push_back({{p->IsOutput(), p->GetName()}, p});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.output != b.first.output) return !a.first.output;
        return a.first.name < b.first.name;  // std::string compares bytes unsigned
    });
    for (size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
    return list;
}

namespace {

// A program a stored state may make current (a bank chunk made while
// another is current gets no trailer).
bool selectable(PatchPrograms& programs, int32_t program) {
    return program >= 0 && program < programs.SelectableProgramCount() && program < kProgramCount;
}

}  // namespace

void WriteProgramChunk(CArchive& ar, PatchPrograms& programs, bool one_program) {
    const std::vector<generic_parameter*> list = GetSortedParameters(programs);
    ar.WriteInt(kChunkMagic);
    ar.WriteInt(static_cast<int32_t>(list.size()));
    for (generic_parameter* p : list) ar.WriteInt(p->GetParameterId());
    const int32_t current = current_program_of(programs);
    const int32_t first = one_program ? current : 0;
    const int32_t last = one_program ? first : kProgramCount - 1;
    ar.WriteInt(last - first + 1);
    for (int32_t i = first; i <= last; ++i)
        ar.WriteString(i >= 0 && i < kProgramCount ? programs.GetProgramName(i) : std::string());
    for (generic_parameter* p : list) {
        auto* control = dynamic_cast<CControl*>(p);
        for (int32_t i = first; i <= last; ++i) ar.WriteString(control ? control->GetValueText(i) : p->GetValueText());
    }
    if (!one_program && selectable(programs, current)) {
        ar.WriteInt(kChunkTrailerTag);
        ar.WriteInt(current);
    }
}

bool ReadStagedProgramChunk(CArchive& ar, StagedProgramChunk& out) {
    out = StagedProgramChunk();
    out.magic = ar.ReadInt();
    if (out.magic != kChunkMagic && out.magic != kChunkMagicByPosition && out.magic != kChunkMagicByName)
        return false;
    const bool by_name = out.magic == kChunkMagicByName;
    const int32_t n = ar.ReadInt();
    if (n < 0) throw_archive_error(CArchiveException::generic, "negative parameter count");
    // Every key takes 4 bytes (ids) or at least 1 (names).
    ar.RequireBytes(static_cast<uint64_t>(n) * (by_name ? 1 : 4));
    for (int32_t j = 0; j < n; ++j) {
        if (by_name)
            out.names.push_back(ar.ReadString());
        else
            out.ids.push_back(ar.ReadInt());
    }
    const int32_t m = ar.ReadInt();
    if (m <= 0) throw_archive_error(CArchiveException::generic, "no programs");
    // Every name and every value takes at least 1 byte.
    ar.RequireBytes(static_cast<uint64_t>(m) * (static_cast<uint64_t>(n) + 1));
    out.program_names.reserve(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) out.program_names.push_back(ar.ReadString());
    out.values.reserve(static_cast<size_t>(n) * static_cast<size_t>(m));
    for (int64_t k = 0; k < int64_t{n} * m; ++k) out.values.push_back(ar.ReadString());
    // The chunk ends with its values, or with exactly one trailer.
    const uint64_t rest = ar.BytesRemaining();
    if (rest == 0) return true;
    if (rest != kChunkTrailerSize || ar.ReadInt() != kChunkTrailerTag)
        throw_archive_error(CArchiveException::generic, "bytes after the chunk's values");
    out.has_trailer = true;
    out.current_program = ar.ReadInt();
    return true;
}

namespace {

bool matches(const StagedProgramChunk& chunk, size_t j, generic_parameter* p) {
    switch (chunk.magic) {
        case kChunkMagicByPosition: return true;
        case kChunkMagicByName: return p->GetName() == chunk.names[j];
        default: return p->GetParameterId() == chunk.ids[j];
    }
}

// The parameter each stored entry goes to (null: none matches). A cursor
// walks the list; an entry that does not match the cursor's parameter is
// looked for in the whole list.
std::vector<generic_parameter*> match_entries(PatchPrograms& programs, const StagedProgramChunk& chunk) {
    const std::vector<generic_parameter*> list = GetSortedParameters(programs);
    const size_t n = chunk.key_count();
    std::vector<generic_parameter*> targets(n, nullptr);
    size_t cursor = 0;
    for (size_t j = 0; j < n && !list.empty(); ++j) {
        if (cursor >= list.size()) cursor = 0;
        generic_parameter* candidate = list[cursor++];
        if (matches(chunk, j, candidate)) {
            targets[j] = candidate;
            continue;
        }
        for (size_t at = 0; at < list.size(); ++at) {
            if (!matches(chunk, j, list[at])) continue;
            targets[j] = list[at];
            cursor = at + 1;
            break;
        }
    }
    return targets;
}

// The stored programs that are loaded, and where: stored program s goes to
// program first + s; one program: only the first stored one, into the
// current program.
struct ProgramSpan {
    int32_t first;
    int32_t used;
    bool loads(int32_t s) const { return first + s >= 0 && first + s < kProgramCount; }
};

ProgramSpan span_of(PatchPrograms& programs, const StagedProgramChunk& chunk, bool one_program) {
    return {one_program ? current_program_of(programs) : 0, one_program ? 1 : chunk.program_count()};
}

bool well_formed(const StagedProgramChunk& chunk) {
    const size_t m = static_cast<size_t>(chunk.program_count());
    return m > 0 && chunk.values.size() == chunk.key_count() * m;
}

}  // namespace

bool CheckProgramChunk(PatchPrograms& programs, const StagedProgramChunk& chunk, bool one_program) {
    if (!well_formed(chunk)) return false;
    if (chunk.has_trailer && !selectable(programs, chunk.current_program)) return false;
    const std::vector<generic_parameter*> targets = match_entries(programs, chunk);
    const ProgramSpan span = span_of(programs, chunk, one_program);
    const size_t m = static_cast<size_t>(chunk.program_count());
    for (size_t j = 0; j < targets.size(); ++j) {
        auto* control = dynamic_cast<CControl*>(targets[j]);
        if (!control) continue;
        for (int32_t s = 0; s < span.used; ++s)
            if (span.loads(s) && !control->AcceptsValueText(chunk.values[j * m + static_cast<size_t>(s)]))
                return false;
    }
    return true;
}

void ApplyProgramChunk(PatchPrograms& programs, const StagedProgramChunk& chunk, bool one_program) {
    if (!well_formed(chunk)) return;
    const ProgramSpan span = span_of(programs, chunk, one_program);
    const std::vector<generic_parameter*> targets = match_entries(programs, chunk);
    for (int32_t s = 0; s < span.used; ++s)
        if (span.loads(s)) programs.SetProgramName(span.first + s, chunk.program_names[static_cast<size_t>(s)]);
    const size_t m = static_cast<size_t>(chunk.program_count());
    bool not_found = false;
    for (size_t j = 0; j < targets.size(); ++j) {
        generic_parameter* parameter = targets[j];
        if (!parameter) {
            not_found = true;
            continue;
        }
        auto* control = dynamic_cast<CControl*>(parameter);
        auto set = [&] {
            for (int32_t s = 0; s < span.used; ++s) {
                if (!span.loads(s)) continue;
                const std::string& text = chunk.values[j * m + static_cast<size_t>(s)];
                if (control)
                    control->SetValueText(span.first + s, text);
                else
                    parameter->SetValueText(text);
            }
        };
        if (control)
            control->LoadValues(set);
        else
            set();
    }
    if (!one_program && chunk.has_trailer && selectable(programs, chunk.current_program))
        programs.SetCurrentProgram(chunk.current_program);
    if (not_found) show_message_box(kParametersNotLoadedText);
}

void ReadProgramChunk(CArchive& ar, PatchPrograms& programs, bool one_program) {
    StagedProgramChunk chunk;
    if (!ReadStagedProgramChunk(ar, chunk)) return;
    if (!CheckProgramChunk(programs, chunk, one_program))
        throw_archive_error(CArchiveException::generic, "the chunk does not fit the patch");
    ApplyProgramChunk(programs, chunk, one_program);
}

std::vector<uint8_t> MakeProgramChunk(PatchPrograms& programs, bool one_program) {
    std::vector<uint8_t> bytes;
    CArchive ar(bytes);
    WriteProgramChunk(ar, programs, one_program);
    return bytes;
}

ChunkVerdict StageProgramChunk(PatchPrograms& programs, const void* block, size_t size, bool one_program,
                               StagedProgramChunk& out) {
    if (!block || size == 0) return ChunkVerdict::unknown;
    try {
        MemorySource source(block, size);
        CArchive ar(source);
        if (!ReadStagedProgramChunk(ar, out)) return ChunkVerdict::unknown;
        return CheckProgramChunk(programs, out, one_program) ? ChunkVerdict::accepted : ChunkVerdict::damaged;
    } catch (...) {
        return ChunkVerdict::damaged;
    }
}

bool ProgramChunkFits(PatchPrograms& programs, const void* block, size_t size, bool one_program) {
    StagedProgramChunk chunk;
    return StageProgramChunk(programs, block, size, one_program, chunk) == ChunkVerdict::accepted;
}

bool LoadProgramChunk(PatchPrograms& programs, const void* block, size_t size, bool one_program) {
    StagedProgramChunk chunk;
    switch (StageProgramChunk(programs, block, size, one_program, chunk)) {
        case ChunkVerdict::unknown: return false;  // another magic: silently ignored
        case ChunkVerdict::damaged: show_message_box(kChunkDamagedText, MessageIcon::exclamation); return false;
        case ChunkVerdict::accepted: break;
    }
    try {
        ApplyProgramChunk(programs, chunk, one_program);
    } catch (...) {
        return false;
    }
    return true;
}

void CopyPrograms(PatchPrograms& programs, int32_t start, int32_t end) {
    const int32_t current = current_program_of(programs);
    if (current < 0 || current >= kProgramCount) return;
    start = std::max(start, 0);
    end = std::min(end, kProgramCount - 1);
    // The source name is read for every copy: a range that holds the
    // current program renames it first, and the later copies carry both
    // prefixes.
    int k = 1;
    for (int32_t i = start; i <= end; ++i, ++k)
        programs.SetProgramName(i, "(Copy " + std::to_string(k) + ") " + programs.GetProgramName(current));
    for (generic_parameter* p : programs.GetProgramParameters())
        if (auto* control = dynamic_cast<CControl*>(p)) control->control_fill_patches(current, start, end);
}
