#pragma once
// Text sizes, categories, process levels and capability texts of the VST 2
// interface.
#include <cstdint>

// Buffer sizes the interface gives for texts, terminator included.
constexpr int32_t kVstMaxProgNameLen = 24;
constexpr int32_t kVstMaxParamStrLen = 8;
constexpr int32_t kVstMaxVendorStrLen = 64;
constexpr int32_t kVstMaxProductStrLen = 64;
constexpr int32_t kVstMaxEffectNameLen = 32;
constexpr int32_t kVstMaxNameLen = 64;
constexpr int32_t kVstMaxLabelLen = 64;
constexpr int32_t kVstMaxShortLabelLen = 8;

enum VstPlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
};

// Answers to audioMasterGetCurrentProcessLevel.
enum VstProcessLevel : int32_t {
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

enum VstHostLanguage : int32_t {
    kVstLangEnglish = 1,
    kVstLangGerman = 2,
    kVstLangFrench = 3,
    kVstLangItalian = 4,
    kVstLangSpanish = 5,
    kVstLangJapanese = 6,
};

// Capability texts: a plug-in's answers to effCanDo and a host's to
// audioMasterCanDo compare them exactly.
namespace vst_can_do {
constexpr const char* kSendVstEvents = "sendVstEvents";
constexpr const char* kSendVstMidiEvent = "sendVstMidiEvent";
constexpr const char* kReceiveVstEvents = "receiveVstEvents";
constexpr const char* kReceiveVstMidiEvent = "receiveVstMidiEvent";
constexpr const char* kReceiveVstTimeInfo = "receiveVstTimeInfo";
constexpr const char* kSendVstTimeInfo = "sendVstTimeInfo";
constexpr const char* kSupplyIdle = "supplyIdle";
constexpr const char* kSizeWindow = "sizeWindow";
constexpr const char* kAcceptIOChanges = "acceptIOChanges";
}  // namespace vst_can_do

// Version numbers: the base classes answer effGetVstVersion with 2300.
constexpr int32_t kVstVersion2_3 = 2300;
constexpr int32_t kVstVersion2_4 = 2400;
