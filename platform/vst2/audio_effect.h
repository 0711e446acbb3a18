#pragma once
// Plug-in side base of the VST 1 calls: owns the effect record, decodes the
// dispatcher into virtual operations with default answers, and wraps the
// host callback. Each static entry is what the host calls through the record.
#include "platform/vst2/vst2_effect.h"
#include "platform/vst2/vst2_opcodes.h"
#include "platform/vst2/vst2_records.h"

class AEffEditor;

class AudioEffect {
public:
    // Record: magic, the five entries, the counts given, 1 input, 2 outputs,
    // io ratio 1, id "NoEf", version 1. Sample rate 44100, block size 1024.
    AudioEffect(audioMasterCallback host, int32_t num_programs, int32_t num_params);
    // Deletes the editor when one is still set.
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    // One host call. effClose is answered by the static entry, which also
    // deletes the object.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t frames) { blockSize = frames; }

    // Accumulating call: adds into the outputs. Replacing call: writes them.
    virtual void process(float** inputs, float** outputs, int32_t frames) {}
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;

    virtual void setParameter(int32_t index, float value) {}
    virtual float getParameter(int32_t index) { return 0.0f; }
    // setParameter, then audioMasterAutomate with index and value.
    virtual void setParameterAutomated(int32_t index, float value);
    virtual void getParameterLabel(int32_t index, char* text) { *text = '\0'; }
    virtual void getParameterDisplay(int32_t index, char* text) { *text = '\0'; }
    virtual void getParameterName(int32_t index, char* text) { *text = '\0'; }

    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgramName(char* name) {}
    virtual void getProgramName(char* name) { *name = '\0'; }

    // Chunks: `*data` receives the plug-in's buffer; the answer is its size.
    virtual int32_t getChunk(void** data, bool is_preset = false) { return 0; }
    virtual int32_t setChunk(void* data, int32_t size, bool is_preset = false) { return 0; }

    // The editor the dispatcher's editor calls go to (not owned by the
    // host); sets or clears effFlagsHasEditor.
    void setEditor(AEffEditor* new_editor);
    AEffEditor* getEditor() const { return editor; }

    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    int32_t getNumPrograms() const { return numPrograms; }
    int32_t getNumParams() const { return numParams; }

    // Record set-up.
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    // Counts kept both here and in the record.
    void setNumPrograms(int32_t programs);
    void setNumParams(int32_t params);
    void setInitialDelay(int32_t frames) { cEffect.initialDelay = frames; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
    void hasClip(bool state = true) { setFlag(effFlagsHasClip, state); }
    void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }

    // Host calls. The host's version; 1 when it answers 0 or there is no host.
    int32_t getMasterVersion();
    int32_t getCurrentUniqueId();
    void masterIdle();

protected:
    // The host callback with this record; 0 without a host.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    void setFlag(int32_t flag, bool state);

    audioMasterCallback audioMaster;
    AEffEditor* editor;
    float sampleRate;
    int32_t blockSize;
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram;
    AEffect cEffect;

private:
    static AudioEffect* of(AEffect* effect);
    static intptr_t KV_VST_CALL dispatch_entry(AEffect* effect, int32_t opcode, int32_t index,
                                               intptr_t value, void* ptr, float opt);
    static void KV_VST_CALL process_entry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void KV_VST_CALL process_replacing_entry(AEffect* effect, float** inputs, float** outputs,
                                                    int32_t frames);
    static void KV_VST_CALL set_parameter_entry(AEffect* effect, int32_t index, float value);
    static float KV_VST_CALL get_parameter_entry(AEffect* effect, int32_t index);
};
