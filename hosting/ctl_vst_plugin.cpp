/*
 * Hosts one VST plug-in for a patch module. SetPluginPath leads to LoadPlugin, which loads the
 * library through wrapper_, checks its channel counts and fills table_ with one place per
 * parameter index. SetupPins shapes the pins, and the engine object receives pointers to wrapper_
 * and table_, so a running engine has to be stopped before a reload changes them. Calls from the
 * plug-in may arrive on other threads: automate, and updateDisplay away from the GUI thread, only
 * set marks, which OnIdleRefresh later turns into notifications.
 */
#include "hosting/ctl_vst_plugin.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/paths.h"
#include "document/document_link.h"
#include "document/file_services.h"
#include "document/message_box.h"
#include "document/module_info.h"
#include "document/module_registry.h"
#include "document/notifier.h"
#include "document/patch_document.h"
#include "document/pin_definition.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "engine/kv_audio_master.h"
#include "hosting/host_call_thread.h"
#include "hosting/parameter_vst.h"
#include "hosting/ug_vst_plugin.h"

KV_IMPLEMENT_SERIAL(Ctl_VST_Plugin, CUG_with_patches, 1, false)

namespace {

// Channel counts a plug-in may report; more (or fewer than 0) is refused.
constexpr int32_t kMaxChannels = 256;
constexpr uint32_t kAudioTemplate = 0x40;

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, so each char goes through unsigned
    // char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string after_last_backslash(const std::string& s) {
    const size_t cut = s.find_last_of('\\');
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

}  // namespace

int64_t vst_library_write_time(const std::string& path) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(host_path(path), ec);
    if (ec) return 0;
    // The count is in the file clock's own ticks: it serves for comparison, not as calendar time.
    return static_cast<int64_t>(t.time_since_epoch().count());
}

Ctl_VST_Plugin::Ctl_VST_Plugin(Module_Info* type)
    : CUG_with_patches(type), hasOwnerDrawn(static_cast<Notifier2*>(this)), wrapper_(this) {}

Ctl_VST_Plugin::~Ctl_VST_Plugin() {
    mark_destroying();
    // The order matters: idle passes end first, then the plug-in is unloaded while table_ still
    // exists for an automate call it may make, and the table goes last.
    stopIdle();
    wrapper_.unload();
    CancelRefresh();
    DeleteParameterTable();
}

CDocOb* Ctl_VST_Plugin::Create(Module_Info* type) { return new Ctl_VST_Plugin(type); }

// ---- choosing and loading -----------------------------------------------------------------------------

void Ctl_VST_Plugin::SetPluginPath(const std::string& entry) {
    // Only the part up to the first backslash is cut off: "Fx\Old\echo.dll" adds "Old\echo.dll" to
    // the folder, while plugin_name_ becomes "echo.dll". An entry without a backslash is used
    // whole.
    const size_t first = entry.find('\\');
    const std::string name_part = first == std::string::npos ? entry : entry.substr(first + 1);
    dll_path_ = GetModuleRegistry().DefaultFolderFor("dll") + name_part;
    stopIdle();
    wrapper_.unload();
    plugin_name_ = after_last_backslash(entry);
    // An empty entry unloads the current plug-in and loads nothing.
    if (!entry.empty()) LoadPlugin(dll_path_);
}

bool Ctl_VST_Plugin::LoadPlugin(const std::string& path) {
    // A time of 0 means the file could not be read and does not overwrite the last known time.
    if (const int64_t t = vst_library_write_time(path)) dll_write_time_ = t;
    if (wrapper_.VstWrapperLoad(path) != 0) return false;
    const int32_t ins = wrapper_.getNumInputs(), outs = wrapper_.getNumOutputs();
    // Checked before the table and the pins are built: 256 channels pass, while 257 or -1 unloads
    // the plug-in again and fails the load.
    if (ins < 0 || ins > kMaxChannels || outs < 0 || outs > kMaxChannels) {
        show_message_box("Can't open VST Plugin. (it reports " + std::to_string(ins) + " inputs and " +
                         std::to_string(outs) + " outputs). (" + path + ").");
        wrapper_.unload();
        return false;
    }
    unique_id_ = wrapper_.effect()->uniqueID;
    build_parameter_table();
    return true;
}

void Ctl_VST_Plugin::build_parameter_table() {
    DeleteParameterTable();
    const int32_t n = wrapper_.VstParamCountFix();
    // Room for two more, the program entries appended below at positions n and n + 1.
    table_.reserve(static_cast<size_t>(n) + 2);
    for (int32_t i = 0; i < n; ++i) {
        const std::string name = wrapper_.getParameterName(i);
        // A null entry holds the place, so that a position in table_ stays equal to the plug-in's
        // parameter index. An empty name counts as missing only from index 33 on; an unnamed
        // parameter 32 still gets its object.
        const bool none = name == "invalid index" || (name.empty() && i > 32);
        table_.push_back(none ? nullptr : new parameter_vst(this, i));
    }
    table_.push_back(new parameter_vst_xtra(this, parameter_vst_xtra::kProgramName));
    table_.push_back(new parameter_vst_xtra(this, parameter_vst_xtra::kProgram));
}

void Ctl_VST_Plugin::DeleteParameterTable() {
    for (size_t i = table_.size(); i-- > 0;) delete table_[i];
    table_.clear();
}

void Ctl_VST_Plugin::ApplyVstWorkarounds() {
    if (!wrapper_.isLoaded()) return;
    SetupPins();
    const std::string name = wrapper_.getEffectName();
    SetName(name);
    if (wrapper_.canReplacing() && ReplacingSelfTest())
        if (CPlug2* p = FindPlug("ProcessReplacing Fix")) p->SetValueText("1");
    // The compare() looks at the first six characters only, so any name that begins with "Pro-52"
    // matches; the other names must match in full.
    const bool aligned = name == "Model-E" || name.compare(0, 6, "Pro-52") == 0 || name == "Native Instruments B4" ||
                         name == "Mono One" || name == "SampleTank";
    if (aligned)
        if (CPlug2* p = FindPlug("Data Alignment Fix")) p->SetValueText("1");
}

// Finds out whether processReplacing really overwrites its output. The buffer starts at 1.24e8 and
// the input is silence: a plug-in that replaces leaves a small value such as 0 in out[0], while
// one that adds to the buffer or leaves it untouched stays above 100 and gives true. Without an
// effect, an output or the function the answer is false.
bool Ctl_VST_Plugin::ReplacingSelfTest() {
    AEffect* e = wrapper_.effect();
    if (!e || e->numOutputs <= 0 || !e->processReplacing) return false;
    float zeros[8] = {};
    float out[8];
    std::fill(out, out + 8, 1.24e8f);
    // All channels point at the same eight samples, so two buffers do for any channel count; the
    // block size passed below must not exceed their length. An effect without inputs still gets a
    // one-entry array.
    std::vector<float*> ins(static_cast<size_t>(std::max(e->numInputs, 1)), zeros);
    std::vector<float*> outs(static_cast<size_t>(e->numOutputs), out);
    // Processing, as the engine's: the plug-in's calls back are audio calls.
    const AudioCallScope audio;
    wrapper_.setSampleRate(44100.0f);
    wrapper_.setBlockSize(8);
    wrapper_.resume();
    wrapper_.setSampleRate(44100.0f);
    wrapper_.setBlockSize(8);
    e->processReplacing(e, ins.data(), outs.data(), 8);
    wrapper_.suspend();
    return out[0] > 100.0f;
}

void Ctl_VST_Plugin::FindPluginByName(const std::string& name, int32_t) {
    const std::string wanted = lower(name);
    const std::vector<std::string> files = GetModuleRegistry().ModuleFiles();
    // The first file whose name matches is taken and loaded; without a match nothing is changed
    // here.
    for (const std::string& entry : files) {
        if (lower(after_last_backslash(entry)) != wanted) continue;
        SetPluginPath(entry);
        return;
    }
}

void Ctl_VST_Plugin::OnDllFileChanged() {
    if (!wrapper_.isLoaded()) return;
    const int64_t now = vst_library_write_time(dll_path_);
    if (now == dll_write_time_) return;
    // Both stay -1 when the time cannot be read or converted, so the time of an earlier reload
    // does not linger.
    dll_hour_ = dll_minute_ = -1;
    std::error_code ec;
    const auto ft = std::filesystem::last_write_time(host_path(dll_path_), ec);
    if (!ec) {
        const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(ft));
        const std::time_t tt = std::chrono::system_clock::to_time_t(sys);
        if (const std::tm* local = std::localtime(&tt)) {
            dll_hour_ = local->tm_hour;
            dll_minute_ = local->tm_min;
        }
    }
    if (CDocOb* parent = GetParent()) parent->Notify(40, notify_arg(this));
    ApplicationLink* app = GetApplication();
    const bool running = app && app->IsEngineRunning();
    // Engine objects hold pointers to wrapper_ and table_, and both change during the reload.
    if (running) app->StopSound();
    // Read before unload(), while the effect is still there.
    const int32_t id = wrapper_.effect()->uniqueID;
    stopIdle();
    wrapper_.unload();
    // A match goes through SetPluginPath to LoadPlugin, which also records the new write time, so
    // the next check finds no change.
    FindPluginByName(plugin_name_, id);
    SetupPins();
    if (running) app->RestartSound();
}

// ---- pins ---------------------------------------------------------------------------------------------

void Ctl_VST_Plugin::AfterLoad() {
    CUG::AfterLoad();
    SetupPins();
}

void Ctl_VST_Plugin::SetupPins() {
    if (!wrapper_.isLoaded()) return;
    SetAudioPinCount(DR_IN, wrapper_.getNumInputs());
    SetAudioPinCount(DR_OUT, wrapper_.getNumOutputs());
    // The pin is hidden, not removed, when the plug-in does not say that it can send MIDI events.
    if (CPlug2* midi_out = FindPlug("MIDI Out")) midi_out->set_hidden(!wrapper_.VstCanDo("sendVstMidiEvent"));
}

// Adjusts how many pins are made from one template definition, the first of that direction with
// the template flag; they all share its index. With four such pins and a count of 2, the first two
// in the list stay and the others are removed; with one pin, a second is created.
void Ctl_VST_Plugin::SetAudioPinCount(int32_t direction, int32_t count) {
    Module_Info* type = GetType();
    if (!type) return;
    const InterfaceObjectArray& defs = type->pin_definitions();
    int index = -1;
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].get_direction() == direction && (defs[i].get_flags() & kAudioTemplate)) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0) return;
    int have = 0;
    const std::vector<CPlug2*> list = pins();
    for (CPlug2* p : list) {
        if (p->pin_index() != index) continue;
        if (have < count)
            ++have;
        else
            RemovePlug(p);
    }
    for (; have < count; ++have) CreatePlug(index, defs[static_cast<size_t>(index)]);
}

// ---- engine ---------------------------------------------------------------------------------------------

ug_base* Ctl_VST_Plugin::CreateEngineObject() {
    ug_base* u = CUG::CreateEngineObject();
    // A null or differently typed engine object fails the cast and is returned unchanged.
    if (auto* vst = dynamic_cast<ug_vst_plugin*>(u)) {
        vst->set_wrapper(&wrapper_);
        vst->set_parameter_table(&table_);
    }
    return u;
}

void Ctl_VST_Plugin::PostControllerMapChange() {
    if (engine_object()) SendToEngineClones(ug_vst_plugin::kControllerMapChanged, 0);
}

bool Ctl_VST_Plugin::OnIdleRefresh() {
    // Called at once when the plug-in asks for idle calls from inside an
    // audio call (its resume, where a host resumes on its GUI thread): the
    // plug-in's idle, a GUI call, waits listed for the next idle pass.
    if (in_audio_call()) return true;
    // The flag is cleared before the work, so a request that arrives during the update is kept for
    // the next pass.
    if (display_due_.exchange(false)) ShowDisplayUpdate();
    wrapper_.idle();
    RefreshChangedParameters();
    return true;
}

void Ctl_VST_Plugin::RefreshChangedParameters() {
    for (parameter_vst* p : table_)
        if (p && p->take_changed()) p->notify_value_changed_quiet();
}

namespace {

// Walks the table and steps over its null entries: for {a, null, b} First() stops at 0 and Next()
// at 2. It keeps a reference, so the table must outlive it and must not be rebuilt during a walk.
class it_parameter_vst final : public ParameterIterator {
public:
    explicit it_parameter_vst(const std::vector<parameter_vst*>& table) : table_(table) {}
    void First() override {
        i_ = 0;
        skip();
    }
    void Next() override {
        ++i_;
        skip();
    }
    bool IsDone() override { return i_ >= table_.size(); }
    generic_parameter* Current() override { return i_ < table_.size() ? table_[i_] : nullptr; }

private:
    void skip() {
        while (i_ < table_.size() && !table_[i_]) ++i_;
    }
    const std::vector<parameter_vst*>& table_;
    size_t i_ = 0;
};

}  // namespace

ParameterIterator* Ctl_VST_Plugin::IterateParameters() {
    return new DualIterator<generic_parameter>(CUG::IterateParameters(), new it_parameter_vst(table_));
}

// ---- VST_HostApp ----------------------------------------------------------------------------------------------

void Ctl_VST_Plugin::wantIdle() { request_idle(); }
void Ctl_VST_Plugin::stopIdle() {
    // Clearing the flag lets a later request_idle() list the module again; otherwise its exchange
    // would keep finding true.
    on_idle_list_.store(false);
    CancelRefresh();
}

// Without an application the flag stays clear, so a request made too early does not block later
// ones.
void Ctl_VST_Plugin::request_idle() {
    // Once on the idle list the module stays there (its idle pass answers
    // true), so repeated requests, from the audio thread too, take no lock.
    if (GetApplication() && !on_idle_list_.exchange(true)) RequestRefresh();
}

void Ctl_VST_Plugin::processEvents(VstEvents* events) {
    // Events that arrive while there is no engine object are dropped.
    if (auto* vst = dynamic_cast<ug_vst_plugin*>(engine_object())) vst->VstEventsToMidiOut(events);
}

VstTimeInfo* Ctl_VST_Plugin::getTime(int32_t flags) {
    auto* vst = dynamic_cast<ug_vst_plugin*>(engine_object());
    return vst ? vst->time_info(flags) : nullptr;
}

int32_t Ctl_VST_Plugin::getSampleRate() {
    ug_base* u = engine_object();
    // 44100 is answered until an engine object exists; a fractional rate is cut to a whole number.
    return u ? static_cast<int32_t>(u->sample_rate()) : 44100;
}

int32_t Ctl_VST_Plugin::getBlockSize() { return wrapper_.lastBlockSize(); }

ApplicationLink* Ctl_VST_Plugin::application() {
    if (ApplicationLink* app = GetApplication()) return app;
    DocumentLink* reading = reading_document_.load();
    return reading ? reading->Application() : nullptr;
}

bool Ctl_VST_Plugin::onGuiThread() { return on_application_gui_thread(application()); }

int32_t Ctl_VST_Plugin::openFileSelector(int32_t kind, std::string& file_type, std::string& path) {
    ApplicationLink* app = application();
    FileServices* files = app ? app->Files() : nullptr;
    if (!files) return 0;
    if (kind == kSelectFolder) return files->BrowseForFolder(path) ? 1 : 0;
    return files->BrowseForFullPath(kind == kSelectOpen, file_type, path) ? 1 : 0;
}

void Ctl_VST_Plugin::automate(int32_t index, float) {
    // An index outside the table, or one whose place is null, is ignored.
    if (index < 0 || static_cast<size_t>(index) >= table_.size() || !table_[static_cast<size_t>(index)]) return;
    // The call may come from the audio thread: announced at the next idle pass.
    table_[static_cast<size_t>(index)]->mark_changed();
    // Asked for after the mark is set, so that the idle pass finds it.
    request_idle();
}

bool Ctl_VST_Plugin::copyDllBeforeLoading() {
    auto* doc = dynamic_cast<CKelvortanDocBase*>(GetDocument());
    return doc && doc->copy_hosted_libraries();
}

void Ctl_VST_Plugin::updateDisplay() {
    // Without an application the thread is not checked, and the update runs at once.
    if (application() && !onGuiThread()) {
        display_due_.store(true);
        request_idle();
        return;
    }
    ShowDisplayUpdate();
}

void Ctl_VST_Plugin::ShowDisplayUpdate() {
    NotifyProgramChanged();
    RefreshAll();
    // The plug-in may have renamed its parameters too.
    for (parameter_vst* p : table_)
        if (p) p->notify_name_changed();
}
