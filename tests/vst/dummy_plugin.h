/*
 * Declares an effect and an editor that leave their state open to the tests. The plug-in creates
 * its editor and keeps a typed pointer to it, so a test can read the editor's counters and last
 * key directly. Events wait in a private queue between processEvents and the next audio call,
 * which copies them to a second array for the host.
 */
#pragma once
// A small plug-in of the tests' own on the AudioEffectX base: two-channel
// pass-through scaled by one "Gain" parameter, an echo of the MIDI it gets,
// two programs, a 12-byte chunk and an editor of 200 x 100.
#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/audio_effect_x.h"

class DummyEditor : public AEffEditor {
public:
    explicit DummyEditor(AudioEffect* effect) : AEffEditor(effect) {}
    ~DummyEditor() override;
    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;
    void idle() override { ++idles; }
    // Keeps the key for a test to look at and answers true, which tells the host that the editor
    // used it.
    bool onKeyDown(VstKeyCode& key) override {
        last_key = key;
        return true;
    }

    // ERect runs top, left, bottom, right, so these numbers mean 100 high and 200 wide.
    ERect rect{0, 0, 100, 200};
    int idles = 0;
    VstKeyCode last_key{};
    void* child = nullptr;  // the child window on Windows
};

class DummyPlugin : public AudioEffectX {
public:
    // Bounds the queue, its outgoing copy and the pointer list together; run copies between them
    // without a further check.
    static constexpr int32_t kMaxEvents = 64;
    // Tag, gain and program at 4 bytes each; getChunk and setChunk use the fixed offsets 0, 4 and
    // 8.
    static constexpr int32_t kChunkBytes = 12;
    static int live;  // instances alive in this process

    explicit DummyPlugin(audioMasterCallback host);
    ~DummyPlugin() override;

    void process(float** inputs, float** outputs, int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(VstEvents* events) override;
    void resume() override;
    void suspend() override;
    int32_t fxIdle() override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;

    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;

    int32_t getChunk(void** data, bool is_preset) override;
    int32_t setChunk(void* data, int32_t size, bool is_preset) override;

    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return 7; }
    int32_t canDo(char* text) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;

    // Seen by the tests.
    float gain = 1.0f;
    int resumes = 0;
    int suspends = 0;
    int idles = 0;
    // Counts MIDI events, also those the full queue drops; other event types are skipped.
    int events_received = 0;
    double host_rate = 0.0;  // updateSampleRate at resume
    // Holds real values once had_time is true; a host that returns no time info leaves both
    // untouched.
    VstTimeInfo last_time{};
    bool had_time = false;
    DummyEditor* dummy_editor = nullptr;

private:
    void run(float** inputs, float** outputs, int32_t frames, bool add);

    VstMidiEvent pending_[kMaxEvents] = {};
    int32_t pending_count_ = 0;
    VstMidiEvent outgoing_[kMaxEvents] = {};
    // Mirrors VstEvents with room for kMaxEvents pointers. The pointers lead into outgoing_, so
    // both have to live as long as the host may read the block.
    struct {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[kMaxEvents];
    } out_block_ = {};
    char names_[2][kVstMaxProgNameLen] = {"First", "Second"};
    // Backs the pointer getChunk gives out, so the host has nothing to free.
    unsigned char chunk_[kChunkBytes] = {};
};

extern "C" AEffect* KV_VST_CALL dummy_plugin_main(audioMasterCallback host);
