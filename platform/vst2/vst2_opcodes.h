#pragma once
// Opcode numbers of the VST 2 dispatcher (host to plug-in) and of the host
// callback (plug-in to host). Retired opcodes keep their numbers; host
// opcode 5 is unused.
#include <cstdint>

// Host to plug-in: AEffect::dispatcher (effect, opcode, index, value, ptr, opt).
enum VstEffectOpcode : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,      // value: program
    effGetProgram = 3,
    effSetProgramName = 4,  // ptr: text
    effGetProgramName = 5,  // ptr: text buffer
    effGetParamLabel = 6,   // index, ptr
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,  // opt: rate
    effSetBlockSize = 11,   // value: frames
    effMainsChanged = 12,   // value: 0 suspend, 1 resume
    effEditGetRect = 13,    // ptr: ERect**
    effEditOpen = 14,       // ptr: parent window
    effEditClose = 15,
    effEditDraw = 16,
    effEditMouse = 17,
    effEditKey = 18,
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    effIdentify = 22,
    effGetChunk = 23,  // index: 1 program, 0 bank; ptr: void**; answers the size
    effSetChunk = 24,  // index as above; value: size; ptr: data

    effProcessEvents = 25,  // ptr: VstEvents*
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,  // index: program; value: category; ptr: text buffer
    effCopyProgram = 30,            // index: destination
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,  // index; ptr: VstPinProperties*
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,
    effGetDestinationBuffer = 37,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,  // ptr: text; answers 1 yes, -1 no, 0 don't know
    effGetTailSize = 52,
    effIdle = 53,
    effGetIcon = 54,
    effSetViewPosition = 55,
    effGetParameterProperties = 56,
    effKeysRequired = 57,
    effGetVstVersion = 58,

    effEditKeyDown = 59,  // index: character; value: virtual key; opt: modifiers
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,

    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,

    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in to host: the audioMasterCallback (effect, opcode, index, value, ptr, opt).
enum VstHostOpcode : int32_t {
    audioMasterAutomate = 0,  // index: parameter; opt: value
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    audioMasterWantMidi = 6,  // value: filter
    audioMasterGetTime = 7,   // value: wanted VstTimeInfo flags; answers a VstTimeInfo*
    audioMasterProcessEvents = 8,  // ptr: VstEvents*
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,  // index: width; value: height
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,   // ptr: buffer of 64 characters
    audioMasterGetProductString = 33,  // ptr: buffer of 64 characters
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,  // ptr: text
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,  // index: parameter
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,
    audioMasterGetChunkFile = 48,
    audioMasterGetInputSpeakerArrangement = 49,
};
