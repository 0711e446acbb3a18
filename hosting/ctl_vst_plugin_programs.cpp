// The programs, program files and stored state of a "VST Plugin" module.
#include <cstdio>

#include "common/paths.h"
#include "common/replacing_file.h"
#include "document/archive/archive.h"
#include "document/archive/archive_exception.h"
#include "document/load_version.h"
#include "document/message_box.h"
#include "document/programs/fx_file.h"
#include "document/reading_document.h"
#include "hosting/ctl_vst_plugin.h"
#include "hosting/parameter_vst.h"
#include "hosting/vst_fx_file.h"
#include "hosting/vst_stored_state.h"
#include "platform/vst2/vst2_opcodes.h"

// Selects the remembered program again when a walk over programs ends,
// however it ends.
class Ctl_VST_Plugin::ProgramKeeper {
public:
    // Remembers the program selected at construction, so create the keeper before the first
    // setProgram of a walk.
    explicit ProgramKeeper(VST_Wrapper& w) : w_(w), program_(w.getProgram()) {}
    ~ProgramKeeper() { w_.setProgram(program_); }
    ProgramKeeper(const ProgramKeeper&) = delete;
    ProgramKeeper& operator=(const ProgramKeeper&) = delete;
    int32_t program() const { return program_; }

private:
    // Held by reference: the wrapper must outlive the keeper, whose destructor still calls it.
    VST_Wrapper& w_;
    int32_t program_;
};

namespace {

// Appends the whole file to bytes in blocks of up to 4096. False means the file could not be
// opened; an empty file gives true and adds nothing.
bool read_file(const std::string& name, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(host_path(name).c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

}  // namespace

// ---- stored state -------------------------------------------------------------------------------------

// The module is linked to its document only when the read ends: until then
// the plug-in's calls (from its effOpen, or as its stored state is set)
// reach the application through the document being read.
class Ctl_VST_Plugin::ReadingScope {
public:
    explicit ReadingScope(Ctl_VST_Plugin& module) : module_(module) {
        module_.reading_document_.store(document_being_read());
    }
    // Runs on every way out of Serialize, the early return and exceptions included, so the pointer
    // does not outlast the read.
    ~ReadingScope() { module_.reading_document_.store(nullptr); }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

private:
    Ctl_VST_Plugin& module_;
};

// Reads the module's state and hands it to the plug-in; storing is refused with an exception. The
// stored record is read in full before the plug-in is looked up, so the archive stands behind it
// even when no plug-in loads. Name and id are kept in that case too.
void Ctl_VST_Plugin::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::readOnly);
    const ReadingScope reading(*this);
    const int32_t v = get_load_version();
    if (v > 49) CUG::Serialize(ar);
    ValidateLoadedType();
    const VstStoredState s = read_vst_stored_state(ar, v);
    plugin_name_ = s.name;
    unique_id_ = s.unique_id;
    FindPluginByName(s.name, s.unique_id);
    if (!wrapper_.isLoaded()) return;

    // Counts below 1 are raised to 1 for the comparison: a plug-in reporting 0 programs fits a
    // state stored with one.
    const int32_t programs = wrapper_.getNumPrograms() < 1 ? 1 : wrapper_.getNumPrograms();
    const bool chunks = (wrapper_.getFlags() & effFlagsProgramChunks) != 0;
    // Stored values and chunks are applied only when program count, chunk use and parameter count
    // all match the loaded plug-in. Otherwise just the program names are passed on.
    const bool fits = s.program_count == programs && (s.chunk_flag != 0) == chunks &&
                      s.parameter_count == wrapper_.VstParamCountFix();
    if (fits && s.has_bank_chunk && !s.bank_chunk.empty()) {
        // The state is const and setChunk takes a writable pointer, so it gets a copy.
        std::vector<uint8_t> copy = s.bank_chunk;
        wrapper_.setChunk(copy.data(), static_cast<int32_t>(copy.size()), false);
    }
    // Asked again after the bank chunk, and without the raise to 1. With a reported count of 0 and
    // a fitting state, program 0 is selected and gets its values but no name.
    const int32_t known = wrapper_.getNumPrograms();
    for (size_t i = 0; i < s.programs.size(); ++i) {
        const VstStoredState::Program& p = s.programs[i];
        const auto index = static_cast<int32_t>(i);
        // Names only of the plug-in's own programs.
        if (index >= known && !fits) continue;
        // Name, parameters and chunk below all go to the selected program, so the selection must
        // come first.
        wrapper_.setProgram(index);
        if (index < known) wrapper_.setProgramName(p.name);
        if (!fits) continue;
        for (size_t j = 0; j < p.values.size(); ++j) wrapper_.setParameter(static_cast<int32_t>(j), p.values[j]);
        if (p.has_chunk && !p.chunk.empty()) {
            std::vector<uint8_t> copy = p.chunk;
            wrapper_.setChunk(copy.data(), static_cast<int32_t>(copy.size()), false);
        }
    }
    if (s.apply_midi_words) {
        // The shorter of the two lengths limits the walk, so surplus words or surplus parameters
        // are left alone.
        const size_t n = s.midi_words.size() < table_.size() ? s.midi_words.size() : table_.size();
        for (size_t i = 0; i < n; ++i) {
            if (!table_[i]) continue;
            const auto w = static_cast<uint32_t>(s.midi_words[i]);
            // The upper 16 bits are the controller, read as signed, and the lower 16 the NRPN.
            // 0x00070102 gives controller 7 and NRPN 258; 0xFFFF0000 gives controller -1 and NRPN
            // 0.
            table_[i]->SetMidiController(static_cast<int16_t>(w >> 16));
            table_[i]->SetNrpn(static_cast<int32_t>(w & 0xFFFFu));
        }
    }
    if (v < 43) ApplyVstWorkarounds();
    // Comes last because the loop above leaves the last program it visited selected. The wrapper
    // is called directly, so loading does not mark the document as modified the way SetProgram
    // does.
    wrapper_.setProgram(s.current_program);
}

// ---- program slots -------------------------------------------------------------------------------------

bool Ctl_VST_Plugin::UsesFxFiles() { return (wrapper_.getFlags() & effFlagsProgramChunks) != 0; }
// Answers 0 while there is no effect. Program files are stamped with this id and compared against
// it on loading.
int32_t Ctl_VST_Plugin::GetUniqueId() { return wrapper_.effect() ? wrapper_.effect()->uniqueID : 0; }
int32_t Ctl_VST_Plugin::GetPluginVersion() { return wrapper_.effect() ? wrapper_.effect()->version : 0; }

void Ctl_VST_Plugin::SetCurrentProgramName(const std::string& text) {
    wrapper_.setProgramName(text);
    NotifyProgramChanged();
}

std::string Ctl_VST_Plugin::GetCurrentProgramName() { return wrapper_.getProgramName(); }
int32_t Ctl_VST_Plugin::GetProgramCount() { return wrapper_.getNumPrograms(); }
int32_t Ctl_VST_Plugin::GetChunk(void** out, bool one_program) { return wrapper_.getChunk(out, one_program); }

int32_t Ctl_VST_Plugin::SetChunk(const void* block, int32_t byte_count, bool one_program) {
    return static_cast<int32_t>(wrapper_.setChunk(const_cast<void*>(block), byte_count, one_program));
}

// The selection change for the user's side: it marks the document modified and refreshes the
// displays. Walks over programs call wrapper_.setProgram instead, to avoid doing this at each
// step.
void Ctl_VST_Plugin::SetProgram(int32_t program) {
    wrapper_.setProgram(program);
    SetDocumentModified();
    NotifyProgramChanged();
    RefreshAll();
}

int32_t Ctl_VST_Plugin::GetProgram() { return wrapper_.getProgram(); }
std::string Ctl_VST_Plugin::GetProgramNameAt(int32_t index) { return wrapper_.getProgramNameAt(index); }

void Ctl_VST_Plugin::RefreshAll() {
    Notify(NC_PROGRAM, 0);
    // Counts down without going below zero: a size of 3 visits 2, 1, 0, and an empty table is not
    // entered.
    for (size_t i = table_.size(); i-- > 0;)
        if (table_[i]) table_[i]->notify_value_changed();
}

void Ctl_VST_Plugin::EditTopOrSleep(bool top) {
    if (top)
        wrapper_.editTop();
    else
        wrapper_.editSleep();
}

// Copies the selected program over the slots first to last, both included. Slots outside the
// plug-in's range and the source itself are skipped, but still advance the copy number: with 2 to
// 5 and source 3, slots 2, 4 and 5 become copies 1, 3 and 4.
void Ctl_VST_Plugin::CopyPrograms(int32_t first, int32_t last) {
    if (!wrapper_.isLoaded()) return;
    const int32_t source = GetProgram();
    const std::string source_name = GetProgramNameAt(source);
    const int32_t count = wrapper_.getNumPrograms();
    // The source program, for plug-ins that cannot copy themselves: a chunk
    // plug-in's whole program (it may hold more than its parameters), else
    // the parameter values. Taken once, while the source is selected.
    SourceProgram kept;
    int k = 1;
    for (int32_t i = first; i <= last; ++i, ++k) {
        if (i < 0 || i >= count || i == source) continue;
        const std::string name = "(Copy " + std::to_string(k) + ") " + source_name;
        // The plug-in copies its selected program to slot i, which is why the source is selected
        // again at the end of each round. An answer of 0 leads to the copy by hand.
        const bool copied = wrapper_.getVstVersion() > 1 && wrapper_.dispatch(effCopyProgram, i) != 0;
        // Must run before setProgram(i), while the source is still the selected program.
        if (!copied && !kept.taken) kept = TakeSourceProgram();
        wrapper_.setProgram(i);
        if (!copied) PutSourceProgram(kept);
        wrapper_.setProgramName(name);
        wrapper_.setProgram(source);
    }
    // Selects the source once more through SetProgram, for the modified mark and the refresh that
    // the loop left out.
    SetProgram(source);
}

// Reads the selected program as a chunk if the plug-in uses them. When it has none to give, the
// parameter values are taken instead, so at most one of chunk and values is filled.
Ctl_VST_Plugin::SourceProgram Ctl_VST_Plugin::TakeSourceProgram() {
    SourceProgram p;
    p.taken = true;
    void* data = nullptr;
    const int32_t size = UsesFxFiles() ? wrapper_.getChunk(&data, true) : 0;
    if (data && size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The chunk's memory belongs to the plug-in, so the bytes are copied before any further
        // call to it.
        p.chunk.assign(bytes, bytes + size);
        return p;
    }
    const int32_t params = wrapper_.VstParamCountFix();
    p.values.resize(static_cast<size_t>(params));
    for (int32_t j = 0; j < params; ++j) p.values[static_cast<size_t>(j)] = wrapper_.getParameter(j);
    return p;
}

// Writes into the selected program, so the caller selects the destination first.
void Ctl_VST_Plugin::PutSourceProgram(SourceProgram& p) {
    if (!p.chunk.empty()) {
        wrapper_.setChunk(p.chunk.data(), static_cast<int32_t>(p.chunk.size()), true);
        return;
    }
    for (size_t j = 0; j < p.values.size(); ++j) wrapper_.setParameter(static_cast<int32_t>(j), p.values[j]);
}

// ---- program and bank files ------------------------------------------------------------------------------

bool Ctl_VST_Plugin::SaveProgramFile(bool one_program, const std::string& name) {
    std::string file_name = name;
    // A true answer from ChooseFxFileName ends the save here, without a message.
    if (!wrapper_.isLoaded() || ChooseFxFileName(one_program ? "fxp" : "fxb", false, file_name)) return false;
    VstFxFile file;
    file.bank = !one_program;
    file.fx_id = GetUniqueId();
    file.fx_version = GetPluginVersion();
    const int32_t params = wrapper_.VstParamCountFix();
    {
        // The inner block ends the keeper's life before the file is written, so the user's program
        // is back even if writing fails.
        ProgramKeeper keep(wrapper_);
        // The range excludes its end: program 4 alone walks 4 to 5, a bank of 16 walks 0 to 16.
        const int32_t from = one_program ? keep.program() : 0;
        const int32_t to = one_program ? keep.program() + 1 : wrapper_.getNumPrograms();
        for (int32_t i = from; i < to; ++i) {
            wrapper_.setProgram(i);
            VstFxProgram p;
            p.fx_id = file.fx_id;
            p.fx_version = file.fx_version;
            p.name = wrapper_.getProgramName();
            p.values.resize(static_cast<size_t>(params));
            for (int32_t j = 0; j < params; ++j) p.values[static_cast<size_t>(j)] = wrapper_.getParameter(j);
            file.programs.push_back(std::move(p));
        }
    }
    // A failed write leaves the old file as it was.
    const std::vector<uint8_t> bytes = write_vst_fx_file(file);
    if (!write_replacing_file(file_name, bytes.data(), bytes.size())) {
        show_message_box(kFxCouldNotOpenText);
        return false;
    }
    return true;
}

// Reads and checks the whole file before touching the plug-in, so a file that is refused leaves
// its programs unchanged.
bool Ctl_VST_Plugin::LoadProgramFile(bool one_program, const std::string& name) {
    std::string file_name = name;
    if (!wrapper_.isLoaded() || ChooseFxFileName(one_program ? "fxp" : "fxb", true, file_name)) return false;
    std::vector<uint8_t> bytes;
    if (!read_file(file_name, bytes)) {
        show_message_box(kFxCouldNotOpenText);
        return false;
    }
    const int32_t programs = one_program ? 1 : wrapper_.getNumPrograms();
    VstFxFile file;
    std::string error;
    if (!read_vst_fx_file(bytes, !one_program, wrapper_.VstParamCountFix(), programs, file, error)) {
        show_message_box(error + "\n");
        return false;
    }
    // The id in the file and the id of each program in it must all equal the plug-in's; one
    // stranger in a bank rejects the whole bank.
    bool compatible = file.fx_id == GetUniqueId();
    for (const VstFxProgram& p : file.programs) compatible = compatible && p.fx_id == GetUniqueId();
    if (!compatible) {
        show_message_box("This file not compatible\n");
        return false;
    }
    ProgramKeeper keep(wrapper_);
    for (size_t i = 0; i < file.programs.size(); ++i) {
        const VstFxProgram& p = file.programs[i];
        // A single program goes into the slot that is selected now; a bank fills the slots from 0
        // on, and the keeper then returns to the user's program.
        if (!one_program) wrapper_.setProgram(static_cast<int32_t>(i));
        wrapper_.setProgramName(p.name);
        for (size_t j = 0; j < p.values.size(); ++j) wrapper_.setParameter(static_cast<int32_t>(j), p.values[j]);
    }
    return true;
}
