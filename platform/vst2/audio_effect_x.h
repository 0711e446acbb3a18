#pragma once
// Plug-in side base of the VST 2 calls: events, capabilities, pin
// properties, names and the host services of version 2 on top of
// AudioEffect. Operations a plug-in does not replace give the defaults a
// VST 2 host expects of a plug-in without the feature.
#include "platform/vst2/audio_effect.h"
#include "platform/vst2/vst2_constants.h"
#include "platform/vst2/vst2_events.h"
#include "platform/vst2/vst2_time_info.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback host, int32_t num_programs, int32_t num_params);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // Host events for the next audio call; the block lives until then.
    virtual int32_t processEvents(VstEvents* events) { return 0; }
    virtual bool canParameterBeAutomated(int32_t index) { return true; }
    virtual bool string2parameter(int32_t index, char* text) { return false; }
    virtual int32_t getNumCategories() { return 1; }
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text) { return false; }
    virtual bool copyProgram(int32_t destination) { return false; }
    virtual bool getInputProperties(int32_t index, VstPinProperties* properties) { return false; }
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties) { return false; }
    // kPlugCategSynth when the synth flag is set, else kPlugCategUnknown.
    virtual int32_t getPlugCategory();
    virtual bool setBypass(bool on) { return false; }
    virtual bool getEffectName(char* text) { return false; }
    virtual bool getVendorString(char* text) { return false; }
    virtual bool getProductString(char* text) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) { return 0; }
    // 1 can do, -1 cannot, 0 unknown.
    virtual int32_t canDo(char* text) { return 0; }
    virtual int32_t getGetTailSize() { return 0; }
    // Idle call from the host (effIdle), asked for with needIdle.
    virtual int32_t fxIdle() { return 0; }
    virtual int32_t getVstVersion() { return kVstVersion2_3; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    virtual int32_t setTotalSampleToProcess(int32_t frames) { return frames; }
    virtual bool setProcessPrecision(int32_t precision) { return false; }
    virtual int32_t getNumMidiInputChannels() { return 0; }
    virtual int32_t getNumMidiOutputChannels() { return 0; }

    // Record set-up.
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

    // Host calls; each answers 0, false or null without a host.
    // The host's time information with at least the `filter` flags valid, or null.
    VstTimeInfo* getTimeInfo(int32_t filter);
    // MIDI to the host; true when the host took it.
    bool sendVstEventsToHost(VstEvents* events);
    void wantEvents(int32_t filter = 1);
    bool needIdle();
    bool ioChanged();
    bool updateDisplay();
    bool sizeWindow(int32_t width, int32_t height);
    // The host's rate and block size, stored when it gives one.
    double updateSampleRate();
    int32_t updateBlockSize();
    int32_t getInputLatency();
    int32_t getOutputLatency();
    int32_t getCurrentProcessLevel();
    int32_t getAutomationState();
    // Texts into buffers of kVstMaxVendorStrLen / kVstMaxProductStrLen bytes.
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    int32_t getHostVendorVersion();
    intptr_t hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    // True when the host answers yes (1).
    bool canHostDo(const char* text);
    int32_t getHostLanguage();
    // Around a user's gesture on a parameter.
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);
};
