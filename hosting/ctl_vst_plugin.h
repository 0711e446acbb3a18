#pragma once
// The document of a "VST Plugin" module: one hosted VST 2 plug-in inside a
// patch. It owns the plug-in's wrapper, finds and loads the library, shapes
// its audio pins after the plug-in's channel counts, applies the named
// work-arounds and the replacing self-test, answers the plug-in's host
// calls (VST_HostApp), keeps the plug-in's parameter table, exposes its
// programs through the program slots, reads its stored state and reloads
// the library when its file changes.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/cug_with_patches.h"
#include "document/hosted_library_module.h"
#include "gui/owner_drawn.h"
#include "hosting/vst_host_app.h"
#include "hosting/vst_wrapper.h"

class parameter_vst;

// Menu commands of the module.
constexpr int32_t CMD_VST_LOAD_BANK = 34909;
constexpr int32_t CMD_VST_SAVE_BANK = 34910;
constexpr int32_t CMD_VST_LOAD_INST = 34911;
constexpr int32_t CMD_VST_SAVE_INST = 34912;
constexpr int32_t CMD_VST_PANEL_EDIT = 34922;

// "Can't open VST Panel twice".
extern const char* const kVstPanelTwiceText;

class Ctl_VST_Plugin : public CUG_with_patches,
                       public VST_HostApp,
                       public hasOwnerDrawn,
                       public HostedLibraryModule {
    KV_DECLARE_SERIAL(Ctl_VST_Plugin)
public:
    explicit Ctl_VST_Plugin(Module_Info* type = nullptr);
    ~Ctl_VST_Plugin() override;
    static CDocOb* Create(Module_Info* type);

    // ---- document object
    // Reads the stored state (storing is not supported).
    void Serialize(CArchive& ar) override;
    // The module part, then SetupPins.
    void AfterLoad() override;
    // Load/Save Bank/Inst (an empty name: a file dialog asks), Panel Edit.
    void OnCommand(int32_t command_id) override;
    bool OnIdleRefresh() override;
    // The properties panel in a properties window; otherwise the panel of
    // the plug-in: its own editor when it has one, else the generic panel,
    // in a scrolling window under the program strip. Refused while the
    // plug-in's editor is open.
    void AddPropertiesPanel(CVisualOb& group) override { OpenPanel(group); }
    void OpenPanel(CVisualOb& group);
    // The module's items; with a plug-in "Panel Edit...", a separator and
    // the bank and instrument files.
    void AddContextMenuItems(CMenu* menu, int32_t x, int32_t y, int32_t view_kind) override;
    // The structure box paints itself (DrawBox) under the module's title.
    void DecorateView(CVisualOb& box) override;
    // The engine object gets the wrapper and the parameter table.
    ug_base* CreateEngineObject() override;
    // GUI thread: parameters changed by MIDI automation are announced.
    void Refresh() override { RefreshChangedParameters(); }
    // The module's own parameters, then the plug-in's.
    ParameterIterator* IterateParameters() override;

    // ---- choosing and loading
    // A library entry as the registry lists it ("<category>\<file>").
    void SetPluginPath(const std::string& entry) override;
    bool LoadPlugin(const std::string& path);
    void ApplyVstWorkarounds() override;
    // The registered library file with that file name (any case).
    void FindPluginByName(const std::string& name, int32_t unique_id);
    // Reloads the library (engine stopped around it) when its file's
    // last-write time changed.
    void OnDllFileChanged() override;
    void SetupPins();
    void SetAudioPinCount(int32_t direction, int32_t count);
    bool ReplacingSelfTest();
    void PostControllerMapChange();

    // ---- programs
    bool UsesFxFiles() override;  // the plug-in keeps its programs as chunks
    // "Panel Edit": the panel window, only while a plug-in is loaded.
    void OpenPanelWindow() override;
    void CopyProgram(int32_t first, int32_t last) override { CopyPrograms(first, last); }
    void CopyPrograms(int32_t first, int32_t last);
    // fxp/fxb in the parameter form; a message and false on failure.
    bool SaveProgramFile(bool one_program, const std::string& file_name);
    bool LoadProgramFile(bool one_program, const std::string& file_name);
    void SaveProgramsOther(bool one_program, const std::string& file_name) override {
        SaveProgramFile(one_program, file_name);
    }
    void LoadProgramsOther(bool one_program, const std::string& file_name) override {
        LoadProgramFile(one_program, file_name);
    }
    void OnProgramsLoaded() override { RefreshAll(); }
    int32_t GetUniqueId() override;
    int32_t GetPluginVersion() override;
    void SetCurrentProgramName(const std::string& text) override;
    std::string GetCurrentProgramName() override;
    int32_t GetProgramCount() override;
    int32_t GetChunk(void** out, bool one_program) override;
    int32_t SetChunk(const void* block, int32_t byte_count, bool one_program) override;
    void SetProgram(int32_t program) override;
    int32_t GetProgram();
    std::string GetProgramNameAt(int32_t index);
    // Code 28, then every table parameter from the last announces its value.
    void RefreshAll();
    void EditTopOrSleep(bool top);

    // ---- parameters
    void RefreshChangedParameters();
    // What the plug-in's updateDisplay asks for: its program, the panel
    // and its parameters' names told again.
    void ShowDisplayUpdate();
    // Entries 0..n-1 (null for a parameter without an entry), then
    // "Program Name" and "Program".
    const std::vector<parameter_vst*>& parameter_table() const { return table_; }
    void DeleteParameterTable();

    // ---- the module box
    // The program strip, or "LOAD ERROR" without a plug-in; "CREATED h:mm"
    // once the library was reloaded.
    void DrawBox(CWnd* window, CDC& dc);
    // The program strip's click while a plug-in is loaded.
    void OnBoxClick(CWnd* window, KvPoint point);
    void Paint(CWnd* window, CDC& dc) override { DrawBox(window, dc); }
    void LButtonUp(CWnd* window, uint32_t, int32_t x, int32_t y) override { OnBoxClick(window, {x, y}); }
    KvSize GetSize() override { return GetStripSize(); }

    // ---- VST_HostApp
    void wantIdle() override;
    void stopIdle() override;
    void processEvents(VstEvents* events) override;
    VstTimeInfo* getTime(int32_t flags) override;
    int32_t getSampleRate() override;
    int32_t getBlockSize() override;
    int32_t openFileSelector(int32_t kind, std::string& file_type, std::string& path) override;
    void automate(int32_t index, float value) override;
    bool copyDllBeforeLoading() override;
    // On the GUI thread the panel hears at once; from any other thread (an
    // audio call, a host's worker) at the next idle pass.
    void updateDisplay() override;
    bool onGuiThread() override;

    VST_Wrapper& wrapper() { return wrapper_; }
    const VST_Wrapper& wrapper() const { return wrapper_; }
    const std::string& plugin_name() const { return plugin_name_; }
    const std::string& dll_path() const { return dll_path_; }
    int32_t unique_id() const { return unique_id_; }
    int32_t dll_hour() const { return dll_hour_; }
    int32_t dll_minute() const { return dll_minute_; }

protected:
    bool ValidatesTypeWhileReading() const override { return false; }

private:
    void build_parameter_table();
    // The application of the document: the one the module is linked to, or
    // while it is read the one it is being read into.
    ApplicationLink* application();
    class ReadingScope;
    // Puts the module on the application's idle list once.
    void request_idle();
    // The remembered program is selected again however the walk ends.
    class ProgramKeeper;
    // The current program as a copy takes it: a chunk plug-in's program
    // chunk, or the parameter values.
    struct SourceProgram {
        bool taken = false;
        std::vector<uint8_t> chunk;
        std::vector<float> values;
    };
    SourceProgram TakeSourceProgram();
    // Into the current program.
    void PutSourceProgram(SourceProgram& program);

    int32_t dll_minute_ = -1;
    int32_t dll_hour_ = -1;
    int64_t dll_write_time_ = 0;
    VST_Wrapper wrapper_;
    std::string plugin_name_;
    int32_t unique_id_ = 0;
    std::string dll_path_;
    std::vector<parameter_vst*> table_;  // owned
    uint8_t generic_panel_ = 0;
    std::atomic<bool> on_idle_list_{false};
    // An updateDisplay from another thread waits for the idle pass.
    std::atomic<bool> display_due_{false};
    // Set while Serialize runs (the plug-in may call from a thread of its own).
    std::atomic<DocumentLink*> reading_document_{nullptr};
};

// The library's last-write time as a number (0 when it cannot be read).
int64_t vst_library_write_time(const std::string& path);
