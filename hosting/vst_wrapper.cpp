/*
 * Loads a plug-in library, obtains its effect record and carries calls both ways between the
 * module and the plug-in. Calls to the plug-in go through dispatch() or the record's parameter
 * functions, which do nothing without a record. Calls from the plug-in arrive at one shared
 * callback, which uses the wrapper list to find their owner; audioMasterDispatch() then answers
 * them, largely by asking the host object. The list entry, the effect pointer and the library
 * handle are therefore set up and taken down in a strict order. Two flags, for an open editor and
 * for a plug-in that asked for idle time, decide what idle() sends.
 */
#include "hosting/vst_wrapper.h"

#include <cstring>

#include "common/file_contents.h"
#include "common/paths.h"
#include "common/replacing_file.h"
#include "document/message_box.h"
#include "hosting/vst_host_app.h"
#include "hosting/vst_wrapper_list.h"
#include "platform/vst2/vst2_file_select.h"
#include "platform/vst2/vst2_opcodes.h"
#include "platform/vst2/vst2_records.h"

namespace {

// A text a plug-in wrote into a zeroed buffer, up to its terminator.
std::string buffer_text(const char* buffer, size_t size) {
    // The size bound ends the scan when a plug-in has filled the buffer without a terminator.
    size_t n = 0;
    while (n < size && buffer[n] != '\0') ++n;
    return std::string(buffer, n);
}

// Copies a text into a fixed buffer, cut and always terminated.
void copy_cut(char* buffer, size_t size, const std::string& text) {
    // The size must be at least 1, or size - 1 would wrap. A buffer of 50 bytes keeps 49
    // characters.
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void copy_text(void* ptr, const char* text) {
    if (ptr) std::memcpy(ptr, text, std::strlen(text) + 1);
}

// Whether `copy` may be loaded in the library's place: it is loaded in this
// process already (the image another module of the library runs), holds the
// library's bytes (left by an earlier load, or loaded by another process),
// or could be made to. A copy that cannot be replaced while it differs is
// stale.
bool temporary_copy_ready(const std::string& library, const std::string& copy) {
    if (dynamic_libraries().IsLoaded(copy)) return true;
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(library, bytes)) return false;
    if (file_holds_bytes(copy, bytes)) return true;
    // Another instance may put the same copy in place meanwhile.
    return write_unshared_replacing_file(copy, bytes.data(), bytes.size()) || file_holds_bytes(copy, bytes);
}

}  // namespace

std::string vst_temporary_copy_path(const std::string& path) { return path_strip_extension(path) + ".tmp"; }

// The plug-in passes its effect record and no wrapper pointer, so the owner has to be looked up in
// the shared list.
intptr_t KV_VST_CALL audioMasterCallbackHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                              void* ptr, float opt) {
    return vst_wrapper_list().dispatch(effect, opcode, index, value, ptr, opt);
}

VST_Wrapper::VST_Wrapper(VST_HostApp* host) : host_(host) {}

VST_Wrapper::~VST_Wrapper() {
    // This returns at once when no effect is set, so the loop after it takes out any entry still
    // listed before the object goes away.
    unload();
    while (vst_wrapper_list().contains(this)) vst_wrapper_list().remove(this);
}

VST_Wrapper* VST_Wrapper::fromEffect(AEffect* effect) { return vst_wrapper_list().find(effect, false); }

// ---- loading -------------------------------------------------------------------------------------

void VST_Wrapper::fail(const std::string& message) {
    // A library handle means the wrapper may be listed too, so both are undone together. No
    // effClose is sent, because loading fails before any effect is accepted.
    if (module_) {
        dynamic_libraries().Free(module_);
        module_ = nullptr;
        vst_wrapper_list().remove(this);
    }
    effect_ = nullptr;
    show_message_box(message);
}

int VST_Wrapper::VstWrapperLoad(const std::string& path) {
    // A wrapper holds one library at a time.
    unload();
    std::string file = path;
    if (host_->copyDllBeforeLoading()) {
        file = vst_temporary_copy_path(path);
        if (!temporary_copy_ready(path, file)) {
            path_.clear();
            fail("Can't load VST Plugin(the library could not be copied to its temporary file). (" + file + ").");
            return 1;
        }
    }
    // The path stays empty until the effect is accepted, so a failed load leaves none behind.
    path_.clear();
    std::string error;
    module_ = dynamic_libraries().Load(file, error);
    if (!module_) {
        fail("Can't load VST Plugin(" + error + "). (" + file + ").");
        return 1;
    }
    // Listed before the entry point runs, because a plug-in may call the host from inside it, when
    // its effect record is not known yet.
    vst_wrapper_list().append(this);
    auto entry = reinterpret_cast<VstPluginEntry>(dynamic_libraries().Symbol(module_, "main"));
    if (!entry) {
        fail("Can't open VST Plugin. (Plugin Entrypoint call failed). (" + path + ").");
        return 1;
    }
    AEffect* e = entry(&audioMasterCallbackHost);
    if (!e || e->magic != kEffectMagic) {
        fail("Can't open VST Plugin. (not a vst plugin). (" + path + ").");
        return 1;
    }
    effect_ = e;
    // The record is tied to the wrapper before open(), since effOpen can already bring host calls
    // that carry it.
    vst_wrapper_list().set_effect(this, e);
    // This is the library's own path even when the temporary copy was loaded, so getEffectName()
    // can fall back on the real file name.
    path_ = path;
    open();
    return 0;
}

void VST_Wrapper::open() {
    dispatch(effOpen);
    // Read after effOpen, as is the current program, which the loop below may change.
    const int32_t n = effect_->numPrograms;
    const int32_t current = getProgram();
    const int32_t version = getVstVersion();
    program_names_.clear();
    for (int32_t i = 0; i < n; ++i) {
        char name[kNameBuffer] = {};
        bool named = false;
        // The indexed query reads a name without switching programs, and is tried only when the
        // plug-in reports a version above 1.
        if (version > 1) named = dispatch(effGetProgramNameIndexed, i, -1, name) == 1;
        if (!named) {
            // The failed query may have left text behind. The older call names only the current
            // program, so each one has to be selected in turn.
            std::memset(name, 0, sizeof name);
            setProgram(i);
            dispatch(effGetProgramName, 0, 0, name);
        }
        program_names_.push_back(buffer_text(name, sizeof name));
    }
    // Undoes the switching done for names that the indexed query did not give.
    setProgram(current);
}

void VST_Wrapper::unload() {
    if (!effect_) return;
    host_->stopIdle();
    if (module_) {
        // Must come while effect_ is set, or dispatch() would send nothing. The list entry also
        // stays until afterwards, so host calls made during closing can still find this wrapper.
        dispatch(effClose);
        vst_wrapper_list().remove(this);
        // Cleared before the library is freed, since the record and its function pointers belong
        // to the plug-in.
        effect_ = nullptr;
        dynamic_libraries().Free(module_);
        module_ = nullptr;
    }
    // Freed only after effClose, because the plug-in could still use or close its selector until
    // then.
    file_selections_.clear();
    effect_ = nullptr;
    editor_open_ = 0;
    need_idle_ = 0;
    path_.clear();
    program_names_.clear();
}

// ---- forwarding ------------------------------------------------------------------------------------

intptr_t VST_Wrapper::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // This guard lets the forwarding methods be called with nothing loaded; they then see 0 as the
    // answer.
    if (!effect_ || !effect_->dispatcher) return 0;
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void VST_Wrapper::setSampleRate(float rate) { dispatch(effSetSampleRate, 0, 0, nullptr, rate); }

void VST_Wrapper::setBlockSize(int32_t size) {
    if (!effect_) return;
    block_size_ = size;
    dispatch(effSetBlockSize, 0, size);
}

// Both directions use one opcode: value 0 switches processing off and value 1 switches it on.
intptr_t VST_Wrapper::suspend() { return dispatch(effMainsChanged, 0, 0); }
void VST_Wrapper::resume() { dispatch(effMainsChanged, 0, 1); }
void VST_Wrapper::setProgram(int32_t program) { dispatch(effSetProgram, 0, program); }
int32_t VST_Wrapper::getProgram() { return static_cast<int32_t>(dispatch(effGetProgram)); }

void VST_Wrapper::getProgramName(char* buffer) {
    buffer[0] = '\0';
    dispatch(effGetProgramName, 0, 0, buffer);
}

std::string VST_Wrapper::getProgramName() {
    char name[kNameBuffer] = {};
    getProgramName(name);
    return buffer_text(name, sizeof name);
}

int32_t VST_Wrapper::getVstVersion() { return static_cast<int32_t>(dispatch(effGetVstVersion)); }

// The index chooses the scope, 1 for the current program and 0 for the whole bank; the byte count
// travels in value.
intptr_t VST_Wrapper::setChunk(void* data, int32_t size, bool is_preset) {
    return dispatch(effSetChunk, is_preset ? 1 : 0, size, data);
}

int32_t VST_Wrapper::getChunk(void** data, bool is_preset) {
    *data = nullptr;
    // The plug-in points data at memory of its own, so the caller must not free it.
    const intptr_t n = dispatch(effGetChunk, is_preset ? 1 : 0, 0, data);
    // A size without a pointer, or one that does not fit 32 bits, counts as no chunk.
    if (!*data || n <= 0 || n > INT32_MAX) return 0;
    return static_cast<int32_t>(n);
}

bool VST_Wrapper::canBeAutomated(int32_t index) { return dispatch(effCanBeAutomated, index) != 0; }
void VST_Wrapper::editTop() { dispatch(effEditTop); }
void VST_Wrapper::editSleep() { dispatch(effEditSleep); }

std::string VST_Wrapper::text_from(int32_t opcode, int32_t index, size_t buffer_size) {
    char buffer[kNameBuffer] = {};
    // The plug-in gets the whole 256-byte buffer, whatever limit was asked for; the limit only
    // cuts the result. With a limit of 40, a 60-character text comes back as its first 40.
    if (buffer_size > sizeof buffer) buffer_size = sizeof buffer;
    dispatch(opcode, index, 0, buffer);
    return buffer_text(buffer, buffer_size);
}

std::string VST_Wrapper::getParameterDisplay(int32_t index) { return text_from(effGetParamDisplay, index, 40); }
std::string VST_Wrapper::getParameterLabel(int32_t index) { return text_from(effGetParamLabel, index, 40); }

std::string VST_Wrapper::getProgramNameAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= program_names_.size()) return {};
    return program_names_[static_cast<size_t>(index)];
}

float VST_Wrapper::getParameter(int32_t index) {
    return effect_ && effect_->getParameter ? effect_->getParameter(effect_, index) : 0.0f;
}

void VST_Wrapper::setParameter(int32_t index, float value) {
    // Written as a negated comparison because NaN fails every comparison and would slip past value
    // < 0.
    if (!(value >= 0.0f)) value = 0.0f;  // NaN too
    if (value > 1.0f) value = 1.0f;
    if (effect_ && effect_->setParameter) effect_->setParameter(effect_, index, value);
}

// ---- with their own logic ----------------------------------------------------------------------------

std::string VST_Wrapper::getParameterName(int32_t index) {
    const std::string raw = text_from(effGetParamName, index, 40);
    // The name ends at the first byte above 127 or after 20 characters, whichever comes first, so
    // later plain characters are dropped too.
    size_t n = 0;
    while (n < raw.size() && n < kMaxParameterName && static_cast<unsigned char>(raw[n]) <= 127) ++n;
    return raw.substr(0, n);
}

std::string VST_Wrapper::getEffectName() {
    std::string name;
    if (getVstVersion() > 1) name = text_from(effGetEffectName, 0, 100);
    // Covers both older plug-ins, which are not asked, and newer ones that answer with an empty
    // name.
    if (name.empty()) name = path_strip_extension(path_file_name(path_));
    return name;
}

bool VST_Wrapper::VstCanDo(const std::string& text) {
    if (!effect_) return false;
    // This one identifier is answered yes without asking the plug-in.
    if (text == "sendVstMidiEvent" && effect_->uniqueID == vst_four_char("RNBW")) return true;
    char buffer[50];
    // The plug-in gets a writable copy of its own, cut to 49 characters, and not the caller's
    // string.
    copy_cut(buffer, sizeof buffer, text);
    return dispatch(effCanDo, 0, 0, buffer) == 1;
}

int32_t VST_Wrapper::VstParamCountFix() {
    if (!effect_) return 0;
    // Two effect names have a fixed count that overrides the record. Otherwise a negative
    // numParams becomes 0, so the result can be used as a loop bound.
    const std::string name = getEffectName();
    if (name == "GakStoar Delta") return 1000;
    if (name == "SampleTank") return 0;
    return effect_->numParams > 0 ? effect_->numParams : 0;
}

void VST_Wrapper::setProgramName(const std::string& name) {
    if (!effect_) return;
    // Keeps the names gathered by open() in step with the plug-in, so getProgramNameAt() gives the
    // new one without asking again.
    if (!program_names_.empty()) {
        const int32_t current = getProgram();
        // A plug-in that answers a program it does not have stores nothing.
        if (current >= 0 && static_cast<size_t>(current) < program_names_.size())
            program_names_[static_cast<size_t>(current)] = name;
    }
    char buffer[50];
    copy_cut(buffer, sizeof buffer, name);
    dispatch(effSetProgramName, 0, 0, buffer);
}

// ---- editor and idle -----------------------------------------------------------------------------------

void VST_Wrapper::editOpen(void* parent) {
    dispatch(effEditOpen, 0, 0, parent);
    host_->wantIdle();
    editor_open_ = 1;
}

void VST_Wrapper::editClose() {
    // Cleared before effEditClose, so an idle pass during closing sends no effEditIdle.
    editor_open_ = 0;
    // Idle calls go on for a plug-in that asked for them itself through audioMasterNeedIdle.
    if (!need_idle_) host_->stopIdle();
    dispatch(effEditClose);
}

VST_Wrapper::Rect VST_Wrapper::getEditorRect() {
    ERect* r = nullptr;
    if (effect_) dispatch(effEditGetRect, 0, 0, &r);
    // The plug-in sets the pointer to a rectangle of its own; if it stays null, a 20 by 20 area
    // stands in.
    if (!r) return {0, 0, 20, 20};
    return {r->left, r->top, r->right, r->bottom};
}

bool VST_Wrapper::idle() {
    if (!effect_) {
        need_idle_ = 0;
        return true;
    }
    if (editor_open_) dispatch(effEditIdle);
    // An answer of 1 asks for more idle calls; any other ends them until the plug-in sends
    // audioMasterNeedIdle again.
    if (need_idle_ && dispatch(effIdle) != 1) need_idle_ = 0;
    return true;
}

// ---- host callback -------------------------------------------------------------------------------------

intptr_t VST_Wrapper::audioMasterDispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (opcode) {
        case audioMasterAutomate: host_->automate(index, opt); return 0;
        case audioMasterVersion: return kHostVersion;
        case audioMasterIdle: host_->wantIdle(); return 0;
        case audioMasterWantMidi: return 1;
        // The answer is a pointer carried in the integer result, and 0 when the host has no time
        // information.
        case audioMasterGetTime: return reinterpret_cast<intptr_t>(host_->getTime(static_cast<int32_t>(value)));
        case audioMasterProcessEvents:
            if (ptr) host_->processEvents(static_cast<VstEvents*>(ptr));
            return 0;
        case audioMasterGetParameterQuantization: return 1;
        // Unlike audioMasterIdle, this also sets the flag that makes idle() send effIdle and keeps
        // idle calls going after the editor closes.
        case audioMasterNeedIdle:
            need_idle_ = 1;
            host_->wantIdle();
            return 0;
        case audioMasterGetSampleRate: return host_->getSampleRate();
        case audioMasterGetBlockSize: return host_->getBlockSize();
        case audioMasterGetVendorString: copy_text(ptr, "Tolmaren"); return 0;
        case audioMasterGetProductString: copy_text(ptr, "Kelvortan"); return 0;
        case audioMasterGetVendorVersion: return 1;
        case audioMasterGetLanguage: return 1;
        case audioMasterUpdateDisplay: host_->updateDisplay(); return 0;
        // A modal dialog, and the selections it fills, only on the GUI
        // thread: anywhere else the request is answered 0, touching nothing.
        case audioMasterOpenFileSelector:
            return host_->onGuiThread() ? file_selections_.open(*host_, static_cast<VstFileSelect*>(ptr)) : 0;
        case audioMasterCloseFileSelector:
            return host_->onGuiThread() ? file_selections_.close(static_cast<VstFileSelect*>(ptr)) : 0;
        default: return 0;
    }
}
