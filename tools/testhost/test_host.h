#pragma once
// The host side of one loaded VST 2 plug-in: answers its callback, drives its
// dispatcher and audio calls, and records what the plug-in asks of the host.
// Portable: the plug-in comes as its entry-point function, so the same host
// runs a DLL (Windows front end) or a plug-in linked into a test program.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/vst2/vst2_constants.h"
#include "platform/vst2/vst2_effect.h"
#include "platform/vst2/vst2_events.h"
#include "platform/vst2/vst2_opcodes.h"
#include "platform/vst2/vst2_records.h"
#include "platform/vst2/vst2_time_info.h"
#include "tools/testhost/timed_midi.h"

struct HostSettings {
    int32_t version = 2400;  // answer to audioMasterVersion
    double sample_rate = 44100.0;
    int32_t block_size = 512;
    double tempo = 120.0;
    int32_t time_sig_numerator = 4;
    int32_t time_sig_denominator = 4;
    bool playing = true;
    bool supply_time_info = true;  // false: audioMasterGetTime answers null
    // Replacing calls get outputs filled with NaN first, so that samples the
    // plug-in leaves unwritten show as non-finite.
    bool poison_outputs = true;
    std::string vendor = "Kelvortan";
    std::string product = "kv_testhost";
    int32_t vendor_version = 1;
    std::vector<std::string> can_do = {"sendVstEvents",    "sendVstMidiEvent", "sendVstTimeInfo",
                                       "receiveVstEvents", "receiveVstMidiEvent", "supplyIdle",
                                       "sizeWindow"};
};

struct AutomateRecord {
    int32_t index = 0;
    float value = 0.0f;
};

struct EditRecord {
    int32_t index = 0;
    bool begin = false;  // beginEdit, else endEdit
};

// A MIDI event the plug-in sent to the host.
struct HostMidiOut {
    int64_t frame = 0;  // block start + deltaFrames
    int32_t delta_frames = 0;
    uint8_t bytes[4] = {0, 0, 0, 0};
};

// A text the plug-in wrote into a host buffer. `overran` tells that it wrote
// at or past `limit` bytes (or left no terminator).
struct HostText {
    intptr_t answer = 0;
    std::string text;
    bool overran = false;
};

struct HostPin {
    bool given = false;
    VstPinProperties properties{};
};

struct RenderJob {
    int64_t frames = 0;
    std::vector<TimedMidi> midi;  // absolute frames of the render
    double sine_hz = 0.0;         // 0: silent inputs
    float sine_amplitude = 0.5f;
    bool accumulate = false;        // the accumulating call onto outputs of accumulate_base
    float accumulate_base = 0.0f;
    // Called with the first frame of each block before its MIDI and audio
    // call (host automation between blocks).
    std::function<void(int64_t frame)> before_block;
};

struct RenderResult {
    std::string error;  // empty when the render ran
    std::vector<std::vector<float>> outputs;
    int64_t blocks = 0;
    int64_t midi_in = 0;
    float peak = 0.0f;  // largest finite magnitude
    int64_t non_finite = 0;
    int64_t denormal = 0;  // subnormal samples
    double process_seconds = 0.0;  // wall time inside the audio calls
};

class TestHost {
public:
    static constexpr int32_t kMaxChannels = 256;
    // Buffer limits the named text calls check against. Parameter texts: what
    // hosts give in practice (the interface itself says 8).
    static constexpr size_t kParamTextLimit = 32;

    explicit TestHost(HostSettings settings = HostSettings());
    // Closes a plug-in still loaded (editor closed, suspended first).
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Calls the entry point with this host's callback; false with a message
    // when it gives no effect or one without the 'VstP' magic.
    bool load(VstPluginEntry entry, std::string& error);
    AEffect* effect() const { return effect_; }
    bool loaded() const { return effect_ != nullptr; }
    HostSettings& settings() { return settings_; }

    // Raw dispatcher call; 0 once the plug-in is closed.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    void open();
    void set_sample_rate(double rate);  // the host's own answers follow it
    void set_block_size(int32_t frames);
    void resume();
    void suspend();
    bool resumed() const { return resumed_; }
    // effClose: the plug-in deletes itself; the effect is gone afterwards.
    void close();

    // effProcessEvents with a block pointing at `events`, which must stay
    // alive until the next audio call (the plug-in may write back into them).
    intptr_t send_events(std::vector<VstMidiEvent>& events);
    // One audio call at the current position; time information is updated
    // first and the position advances by `frames` afterwards.
    void process_block(float** inputs, float** outputs, int32_t frames, bool accumulate = false);
    // Whole render in host blocks of the block size.
    RenderResult render(const RenderJob& job);
    int64_t position() const { return position_; }
    int64_t blocks() const { return blocks_; }
    const VstTimeInfo& time_info() const { return time_info_; }

    float get_parameter(int32_t index);
    void set_parameter(int32_t index, float value);
    intptr_t can_be_automated(int32_t index);
    HostText parameter_name(int32_t index);
    HostText parameter_label(int32_t index);
    HostText parameter_display(int32_t index);

    intptr_t set_program(int32_t program);
    int32_t get_program();
    HostText program_name();
    HostText program_name_indexed(int32_t program, int32_t category = -1);
    void set_program_name(const std::string& name);
    intptr_t copy_program(int32_t destination);

    // effGetChunk: a copy of the plug-in's bytes (empty when it gives none).
    std::vector<uint8_t> get_chunk(bool preset);
    intptr_t set_chunk(const std::vector<uint8_t>& bytes, bool preset);

    HostText effect_name();
    HostText vendor_string();
    HostText product_string();
    intptr_t vendor_version();
    intptr_t vst_version();
    intptr_t plug_category();
    intptr_t can_do(const std::string& text);
    HostPin input_properties(int32_t index);
    HostPin output_properties(int32_t index);
    // Any text call into a guarded buffer.
    HostText dispatch_text(int32_t opcode, int32_t index, intptr_t value, size_t limit);

    std::optional<ERect> edit_rect();
    intptr_t edit_open(void* parent);
    void edit_close();
    bool editor_open() const { return editor_open_; }
    // The host's idle pass: effEditIdle while the editor is open, effIdle
    // while the plug-in asked for idle calls (until it answers other than 1).
    void idle();

    // What the plug-in asked of the host.
    int calls(int32_t host_opcode) const;
    std::vector<AutomateRecord> automation() const;
    std::vector<EditRecord> edits() const;
    std::vector<HostMidiOut> midi_out() const;
    int64_t sysex_out() const;
    void clear_records();
    intptr_t wanted_events() const { return want_events_; }
    bool needs_idle() const { return need_idle_; }
    std::pair<int32_t, int32_t> window_size() const;

    static intptr_t KV_VST_CALL callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                         void* ptr, float opt);

private:
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void collect(VstEvents* events);
    void master_idle();
    void update_time_info();
    bool host_can_do(const char* text) const;

    HostSettings settings_;
    AEffect* effect_ = nullptr;
    bool resumed_ = false;
    bool editor_open_ = false;
    bool in_master_idle_ = false;
    // Set by a resume (any thread), read by the next audio call.
    std::atomic<bool> transport_changed_{false};
    std::atomic<bool> in_process_{false};
    std::atomic<bool> need_idle_{false};
    std::atomic<intptr_t> want_events_{0};
    std::atomic<int64_t> position_{0};
    int64_t blocks_ = 0;
    VstTimeInfo time_info_{};
    std::vector<intptr_t> event_block_;  // storage of the VstEvents record

    mutable std::mutex mutex_;  // the records below; the callback may come from any thread
    std::map<int32_t, int> calls_;
    std::vector<AutomateRecord> automation_;
    std::vector<EditRecord> edits_;
    std::vector<HostMidiOut> midi_out_;
    int64_t sysex_out_ = 0;
    std::pair<int32_t, int32_t> window_size_{0, 0};
};
