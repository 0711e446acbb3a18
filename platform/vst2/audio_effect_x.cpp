/*
 * Adds the version 2 opcodes to the base dispatcher and wraps the version 2 host services as typed
 * methods. Incoming calls arrive from the base class's static entry through the virtual
 * dispatcher, which answers its own opcodes and hands the rest down. Outgoing calls go through
 * callHost and convert its integer reply to a bool, number or pointer. Both directions share the
 * base class's sample rate, block size and record.
 */
#include "platform/vst2/audio_effect_x.h"

#include "platform/vst2/aeff_editor.h"

AudioEffectX::AudioEffectX(audioMasterCallback host, int32_t num_programs, int32_t num_params)
    : AudioEffect(host, num_programs, num_params) {}

namespace {

// Rebuilds a key event from the three arguments the interface spreads it over: character in index,
// virtual key in value, modifier bits in opt.
VstKeyCode key_code(int32_t index, intptr_t value, float opt) {
    VstKeyCode key{};
    key.character = index;
    key.virt = static_cast<unsigned char>(value & 0xFF);
    // Converting a float outside the range of unsigned char is undefined, so the range is tested
    // first. 2.0 gives 2, while 300.0 and NaN give 0.
    key.modifier = opt >= 0.0f && opt < 256.0f ? static_cast<unsigned char>(opt) : 0;
    return key;
}

}  // namespace

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        return string2parameter(index, text) ? 1 : 0;
    case effGetNumProgramCategories:
        return getNumCategories();
    case effGetProgramNameIndexed:
        // The category travels in value and the program in index, so the two swap places in the
        // call.
        return getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
    case effCopyProgram:
        return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
        return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetBlockSizeAndSampleRate:
        // The block size is set before the rate, so an override of setBlockSize still sees the old
        // sample rate.
        setBlockSize(static_cast<int32_t>(value));
        setSampleRate(opt);
        return 1;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // Passed on as a number because -1 (cannot) and 0 (unknown) differ; a bool would merge
        // them.
        return canDo(text);
    case effGetTailSize:
        return getGetTailSize();
    case effIdle:
        return fxIdle();
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
        if (editor) {
            // The key lives only for this call, so an editor that needs it later must copy it.
            VstKeyCode key = key_code(index, value, opt);
            return editor->onKeyDown(key) ? 1 : 0;
        }
        return 0;
    case effEditKeyUp:
        if (editor) {
            VstKeyCode key = key_code(index, value, opt);
            return editor->onKeyUp(key) ? 1 : 0;
        }
        return 0;
    case effSetEditKnobMode:
        return editor && editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        return setTotalSampleToProcess(static_cast<int32_t>(value));
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<int32_t>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        // Includes effClose: the base runs close() here, and the static entry deletes the object
        // after this returns.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

// Reads the flag at the time of the call, so isSynth() alone changes the answer and no second
// setting has to be kept in step.
int32_t AudioEffectX::getPlugCategory() {
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

// The host returns an address in the integer result, and a reply of 0 becomes null, so test it
// before use. The record is the host's and must not be freed here.
VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

// Accepts exactly 1 as success; any other reply, even a nonzero one, counts as not taken.
bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

void AudioEffectX::wantEvents(int32_t filter) {
    callHost(audioMasterWantMidi, 0, filter);
}

bool AudioEffectX::needIdle() {
    return callHost(audioMasterNeedIdle) != 0;
}

bool AudioEffectX::ioChanged() {
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::updateDisplay() {
    return callHost(audioMasterUpdateDisplay) != 0;
}

// Width goes in index and height in value, as the opcode expects.
bool AudioEffectX::sizeWindow(int32_t width, int32_t height) {
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

// A reply of 0 or less keeps the current rate: 48000 replaces the initial 44100, 0 leaves it. The
// field is written directly, so an override of setSampleRate is not called and the caller must act
// on the returned rate.
double AudioEffectX::updateSampleRate() {
    const intptr_t rate = callHost(audioMasterGetSampleRate);
    if (rate > 0) {
        sampleRate = static_cast<float>(rate);
    }
    return sampleRate;
}

// Works like updateSampleRate, likewise without calling setBlockSize.
int32_t AudioEffectX::updateBlockSize() {
    const intptr_t frames = callHost(audioMasterGetBlockSize);
    if (frames > 0) {
        blockSize = static_cast<int32_t>(frames);
    }
    return blockSize;
}

// An answer of 0 can mean no latency or no host.
int32_t AudioEffectX::getInputLatency() {
    return static_cast<int32_t>(callHost(audioMasterGetInputLatency));
}

int32_t AudioEffectX::getOutputLatency() {
    return static_cast<int32_t>(callHost(audioMasterGetOutputLatency));
}

int32_t AudioEffectX::getCurrentProcessLevel() {
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}

int32_t AudioEffectX::getAutomationState() {
    return static_cast<int32_t>(callHost(audioMasterGetAutomationState));
}

bool AudioEffectX::getHostVendorString(char* text) {
    // Emptied first, so the caller reads a valid empty text when there is no host or the host
    // leaves the buffer alone. The buffer must not be null.
    text[0] = '\0';
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text) {
    text[0] = '\0';
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

int32_t AudioEffectX::getHostVendorVersion() {
    return static_cast<int32_t>(callHost(audioMasterGetVendorVersion));
}

intptr_t AudioEffectX::hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

// Compares with 1 because a host may answer -1 for "cannot", which a nonzero test would take as
// yes.
bool AudioEffectX::canHostDo(const char* text) {
    // The host reads the text only; the interface passes it unqualified.
    return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)) == 1;
}

int32_t AudioEffectX::getHostLanguage() {
    return static_cast<int32_t>(callHost(audioMasterGetLanguage));
}

// Pair it with endEdit for the same index, with the setParameterAutomated calls of the gesture in
// between.
bool AudioEffectX::beginEdit(int32_t index) {
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index) {
    return callHost(audioMasterEndEdit, index) != 0;
}
