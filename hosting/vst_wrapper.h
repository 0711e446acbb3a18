#pragma once
// The host side of one hosted VST 2 plug-in library: loading by path, the
// entry point and the record's magic, the dispatcher calls the module needs,
// and the answers to the plug-in's host calls. A member of its module
// document, which it reaches through VST_HostApp.
//
// Loading, unloading, the editor and idle calls run on the GUI thread;
// processing (through effect()) on the audio thread while an engine uses
// the wrapper (engineAttach/engineDetach).
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "hosting/vst_file_selector.h"
#include "platform/dynamic_library.h"
#include "platform/vst2/vst2_effect.h"

class VST_HostApp;

class VST_Wrapper {
public:
    static constexpr int32_t kHostVersion = 2200;
    // Characters of a parameter name kept at most.
    static constexpr size_t kMaxParameterName = 20;

    explicit VST_Wrapper(VST_HostApp* host);
    ~VST_Wrapper();
    VST_Wrapper(const VST_Wrapper&) = delete;
    VST_Wrapper& operator=(const VST_Wrapper&) = delete;

    // 0 on success, 1 on failure (after its message box).
    int VstWrapperLoad(const std::string& path);
    void open();
    void unload();

    // ---- plain forwarding (guarded ones answer 0 / false / "" unloaded)
    int32_t getNumInputs() const { return effect_ ? effect_->numInputs : 0; }
    int32_t getNumOutputs() const { return effect_ ? effect_->numOutputs : 0; }
    int32_t getNumPrograms() const { return effect_ ? effect_->numPrograms : 0; }
    int32_t getFlags() const { return effect_ ? effect_->flags : 0; }
    bool canReplacing() const { return (getFlags() & effFlagsCanReplacing) != 0; }
    bool isLoaded() const { return effect_ != nullptr; }
    void setSampleRate(float rate);
    // Remembered: the host answers audioMasterGetBlockSize with it.
    void setBlockSize(int32_t size);
    int32_t lastBlockSize() const { return block_size_; }
    intptr_t suspend();
    void resume();
    void setProgram(int32_t program);
    int32_t getProgram();
    // Clears the first byte, then the plug-in's name into the buffer (at
    // least kNameBuffer bytes).
    void getProgramName(char* buffer);
    std::string getProgramName();
    int32_t getVstVersion();
    intptr_t setChunk(void* data, int32_t size, bool is_preset);
    int32_t getChunk(void** data, bool is_preset);
    bool canBeAutomated(int32_t index);
    void editTop();
    void editSleep();
    std::string getParameterDisplay(int32_t index);
    std::string getParameterLabel(int32_t index);
    std::string getProgramNameAt(int32_t index) const;
    float getParameter(int32_t index);
    void setParameter(int32_t index, float value);

    // ---- with their own logic
    std::string getParameterName(int32_t index);
    std::string getEffectName();
    bool VstCanDo(const std::string& text);
    int32_t VstParamCountFix();
    void setProgramName(const std::string& name);
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

    // ---- editor and idle
    void editOpen(void* parent);
    void editClose();
    struct Rect {
        int left, top, right, bottom;
    };
    Rect getEditorRect();
    bool idle();

    // ---- host callback
    intptr_t audioMasterDispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    // The first listed wrapper that loaded that record, or null.
    static VST_Wrapper* fromEffect(AEffect* effect);

    // ---- engine use: list changes are refused while attached
    void engineAttach() { engine_users_.fetch_add(1); }
    void engineDetach() { engine_users_.fetch_sub(1); }
    bool inEngine() const { return engine_users_.load() != 0; }

    AEffect* effect() const { return effect_; }
    const std::string& path() const { return path_; }
    const std::vector<std::string>& programNames() const { return program_names_; }
    bool needsIdle() const { return need_idle_ != 0; }
    bool editorOpen() const { return editor_open_ != 0; }

    // Program-name buffers: wider than the interface's 24 for plug-ins that
    // write more.
    static constexpr size_t kNameBuffer = 256;

private:
    std::string text_from(int32_t opcode, int32_t index, size_t buffer_size);
    void fail(const std::string& message);

    std::string path_;
    std::vector<std::string> program_names_;
    AEffect* effect_ = nullptr;
    library_handle module_ = nullptr;
    VST_HostApp* host_;
    uint8_t need_idle_ = 0;
    uint8_t editor_open_ = 0;
    int32_t block_size_ = 0;
    std::atomic<int> engine_users_{0};
    // Paths allocated for the plug-in's file selector (GUI thread only).
    VstFileSelections file_selections_;
};

// The one host callback every hosted plug-in's entry point gets.
intptr_t KV_VST_CALL audioMasterCallbackHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                              void* ptr, float opt);

// The path a temporary copy of a library is loaded from: the file name's
// extension replaced by ".tmp" (the folder untouched).
std::string vst_temporary_copy_path(const std::string& path);
