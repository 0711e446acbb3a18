#pragma once
// The plug-in object the host talks to: publishes the patch's parameters
// and programs, turns host audio and MIDI into engine input, runs the
// engine master once per host block and returns audio and MIDI.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "document/param_watcher.h"
#include "engine/vst_event_block.h"
#include "platform/vst2/audio_effect_x.h"
#include "plugin/kelvortan_app_vst.h"
#include "engine/host_io_port.h"

class generic_parameter;
class kv_patch_container;
class kv_vst_editor;
class midi_input;
class param_info;

class KvVst : public AudioEffectX, public ParamWatcher, public host_io_port {
public:
    // Start-up problems set *failed; the caller then deletes the object.
    KvVst(audioMasterCallback host, bool* failed);
    ~KvVst() override;

    // Host calls from threads other than the audio thread run one at a
    // time (they reach the document, the editor and the engine's life);
    // the audio thread's calls never wait for them.
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool is_preset) override;
    int32_t setChunk(void* data, int32_t size, bool is_preset) override;
    void setSampleRate(float rate) override;
    void suspend() override;
    void resume() override;
    int32_t processEvents(VstEvents* events) override;
    bool canParameterBeAutomated(int32_t index) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool copyProgram(int32_t destination) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return 1; }
    int32_t canDo(char* text) override;
    int32_t fxIdle() override;

    // The "Program" parameter of the patch changed (on the thread that
    // changed it: this watcher is no part of the panel).
    void OnValueChanged() override;
    bool RunsOnGuiThread() const override { return false; }

    // The parameter of host parameter index; out of range: that of host
    // parameter 0, or null without host parameters.
    generic_parameter* get_document_parameter(int32_t index);
    // Audio thread, at the start of a block: the host values set since the
    // last block into the engine.
    void apply_host_parameters();
    // The host values on their way to the document go into it (under the
    // host-call lock, on the thread that calls): at idle, before a chunk or
    // program file is written, programs are copied or an engine is built,
    // and at once for a value set on the GUI thread.
    void take_host_values();
    // Runs a load of programs (a chunk, a program change, a program or bank
    // file) over the host's values: the values set before it go into the
    // document first and are then superseded by what the load brings;
    // afterwards the host parameters, the document and the engine agree on
    // the loaded values. A value set while it runs wins.
    void load_over_host_values(const std::function<void()>& load);
    // The program transfers of the patch's modules (ApplicationLink).
    void transfer_programs(bool reads, const std::function<void()>& transfer);
    // A change inside the plug-in supersedes the host values set up to this
    // mark: the start of a running load, else now.
    uint32_t superseding_mark() const;
    // Tells the host of a value changed inside the plug-in (automation).
    void report_automation(int32_t index, float value);

    // host_io_port: the "VST Input" and "VST Output" engine objects while open
    void set_vst_input(ug_vst_in* unit) override { vst_in_ = unit; }
    void set_vst_output(ug_vst_out* unit) override { vst_out_ = unit; }
    bool is_replacing() const override { return replacing_.load() != 0; }

    CKelvortanAppVST& application() { return app_; }
    kv_patch_container* patch_container() const { return patch_; }
    kv_vst_editor* vst_editor() const;
    param_info* host_parameter(int32_t index) const;
    bool is_running() const { return running_.load() != 0; }
    // Returns once no audio call that may have seen the engine runs.
    void wait_for_audio_exit();
    // Held by every host call of the non-audio threads.
    std::recursive_mutex& host_call_mutex() { return host_mutex_; }
    // The records last sent to the host.
    VstEventBlock& outgoing_midi() { return outgoing_midi_; }

    void send_midi_to_host(midi_input& reader, uint32_t block_start, int32_t n);

private:
    bool in_range(int32_t index) const;
    void run_block(float** inputs, float** outputs, int32_t frames, bool replacing_call);
    void wait_for_audio_call();
    // Takes host_mutex_; a thread with windows answers the messages sent to
    // them while it waits (the holder may be updating the open editor).
    std::unique_lock<std::recursive_mutex> host_lock();
    // Audio thread: the events of the last processEvents call, unless a
    // resume came after it; forgets them.
    VstEvents* take_pending_events();

    ug_vst_in* vst_in_ = nullptr;
    ug_vst_out* vst_out_ = nullptr;
    CKelvortanAppVST app_;
    kv_patch_container* patch_ = nullptr;
    std::recursive_mutex host_mutex_;
    // Audio thread only: the host's events for the next audio call and the
    // resume they came after.
    VstEvents* pending_events_ = nullptr;
    uint32_t pending_events_resume_ = 0;
    std::atomic<uint32_t> resumes_{0};
    // Host parameters changed for the engine: the audio thread tells the
    // engine it holds (host threads never touch an engine).
    std::atomic<uint8_t> host_params_pending_{0};
    // The serial of the last setParameter call that changed a value.
    std::atomic<uint32_t> host_serial_{0};
    // While a load runs: its start's serial.
    std::atomic<uint32_t> load_mark_{0};
    std::atomic<int32_t> loads_running_{0};
    std::atomic<uint8_t> running_{0};
    std::atomic<uint8_t> in_process_{0};
    std::atomic<uint8_t> replacing_{1};
    std::vector<param_info*> params_;
    VstEventBlock outgoing_midi_;
};
