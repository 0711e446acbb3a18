/*
 * Holds the plug-in interface to its binary contract: the sizes and offsets of the records, the
 * numbers of opcodes and flags, and the bytes an event list needs. Host and plug-in may be built
 * separately and share nothing but these numbers, so a changed value would still compile and then
 * fail at run time. Two tests walk tables whose rows pair a value from the headers with a literal,
 * and the third computes its expectation from the record itself. No plug-in is loaded and no state
 * is shared, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/vst2/vst2_constants.h"
#include "platform/vst2/vst2_effect.h"
#include "platform/vst2/vst2_events.h"
#include "platform/vst2/vst2_file_select.h"
#include "platform/vst2/vst2_opcodes.h"
#include "platform/vst2/vst2_records.h"
#include "platform/vst2/vst2_time_info.h"

namespace vst2_interface_test {

// The layouts are checked at compile time for 32- and 64-bit; these check
// the values the two sides exchange and that this build got the layout of
// its pointer size.

TEST(Vst2Interface, RecordLayoutForThisBuild) {
    // Pointer size picks the column. Records without pointers, such as VstMidiEvent, have the same
    // figure in both. In VstEvents a 4-byte count and a pointer-sized field come before the array:
    // 4 + 4 = 8 bytes on 32-bit, and 4 + 4 of padding + 8 = 16 on 64-bit.
    const bool wide = sizeof(void*) == 8;
    struct Case {
        const char* what;
        size_t got, narrow, wide_expected;
    } cases[] = {
        {"AEffect", sizeof(AEffect), 144, 192},
        {"AEffect::object", offsetof(AEffect, object), 64, 96},
        {"AEffect::uniqueID", offsetof(AEffect, uniqueID), 72, 112},
        {"AEffect::processReplacing", offsetof(AEffect, processReplacing), 80, 120},
        {"VstEvents::events", offsetof(VstEvents, events), 8, 16},
        {"VstMidiEvent", sizeof(VstMidiEvent), 32, 32},
        {"VstTimeInfo", sizeof(VstTimeInfo), 88, 88},
        {"VstPinProperties", sizeof(VstPinProperties), 128, 128},
        {"ERect", sizeof(ERect), 8, 8},
        {"VstFileType", sizeof(VstFileType), 408, 408},
        {"VstFileSelect", sizeof(VstFileSelect), 1184, 1216},
        {"VstFileSelect::returnPath", offsetof(VstFileSelect, returnPath), 1048, 1056},
        {"VstFileSelect::nbReturnPath", offsetof(VstFileSelect, nbReturnPath), 1060, 1080},
    };
    // EXPECT and not ASSERT, so one run reports every row that is off, each under its name.
    for (const Case& c : cases) EXPECT_EQ(c.got, wide ? c.wide_expected : c.narrow) << c.what;
}

TEST(Vst2Interface, ValuesBothSidesAgreeOn) {
    // The bytes 56 73 74 50 are the characters VstP, the first one in the highest byte.
    EXPECT_EQ(kEffectMagic, 0x56737450);
    // Built with shifts, so the number does not depend on the machine's byte order: KvDm gives
    // 0x4B76446D.
    EXPECT_EQ(vst_four_char("KvDm"), ('K' << 24) | ('v' << 16) | ('D' << 8) | 'm');
    // The expected numbers are written out as literals and not taken from the headers, so that a
    // constant inserted or moved in an enum is noticed. Were effGetChunk and effSetChunk to swap
    // 23 and 24, for instance, a host asking for the state would overwrite it.
    struct Case {
        const char* what;
        // Constants of different enums share this column as plain 32-bit integers.
        int32_t got, expected;
    } cases[] = {
        {"effOpen", effOpen, 0},
        {"effClose", effClose, 1},
        {"effSetProgram", effSetProgram, 2},
        {"effGetParamName", effGetParamName, 8},
        {"effMainsChanged", effMainsChanged, 12},
        {"effEditGetRect", effEditGetRect, 13},
        {"effEditIdle", effEditIdle, 19},
        {"effGetChunk", effGetChunk, 23},
        {"effSetChunk", effSetChunk, 24},
        {"effProcessEvents", effProcessEvents, 25},
        {"effGetProgramNameIndexed", effGetProgramNameIndexed, 29},
        {"effGetOutputProperties", effGetOutputProperties, 34},
        {"effGetEffectName", effGetEffectName, 45},
        {"effGetVendorVersion", effGetVendorVersion, 49},
        {"effCanDo", effCanDo, 51},
        {"effIdle", effIdle, 53},
        {"effGetVstVersion", effGetVstVersion, 58},
        {"effGetNumMidiOutputChannels", effGetNumMidiOutputChannels, 79},
        {"audioMasterAutomate", audioMasterAutomate, 0},
        {"audioMasterVersion", audioMasterVersion, 1},
        {"audioMasterWantMidi", audioMasterWantMidi, 6},
        {"audioMasterGetTime", audioMasterGetTime, 7},
        {"audioMasterProcessEvents", audioMasterProcessEvents, 8},
        {"audioMasterIOChanged", audioMasterIOChanged, 13},
        {"audioMasterNeedIdle", audioMasterNeedIdle, 14},
        {"audioMasterGetSampleRate", audioMasterGetSampleRate, 16},
        {"audioMasterGetVendorString", audioMasterGetVendorString, 32},
        {"audioMasterCanDo", audioMasterCanDo, 37},
        {"audioMasterUpdateDisplay", audioMasterUpdateDisplay, 42},
        {"audioMasterBeginEdit", audioMasterBeginEdit, 43},
        {"audioMasterEndEdit", audioMasterEndEdit, 44},
        {"audioMasterOpenFileSelector", audioMasterOpenFileSelector, 45},
        {"audioMasterCloseFileSelector", audioMasterCloseFileSelector, 46},
        {"kVstFileLoad", kVstFileLoad, 0},
        {"kVstFileSave", kVstFileSave, 1},
        {"kVstMultipleFilesLoad", kVstMultipleFilesLoad, 2},
        {"kVstDirectorySelect", kVstDirectorySelect, 3},
        {"effFlagsHasEditor", effFlagsHasEditor, 1},
        {"effFlagsCanReplacing", effFlagsCanReplacing, 16},
        {"effFlagsProgramChunks", effFlagsProgramChunks, 32},
        {"effFlagsIsSynth", effFlagsIsSynth, 256},
        {"kVstMidiType", kVstMidiType, 1},
        {"kVstSysExType", kVstSysExType, 6},
        {"kVstPinIsActive", kVstPinIsActive, 1},
        {"kVstPinIsStereo", kVstPinIsStereo, 2},
        {"kVstTransportPlaying", kVstTransportPlaying, 2},
        {"kVstPpqPosValid", kVstPpqPosValid, 512},
        {"kVstTempoValid", kVstTempoValid, 1024},
        {"kVstBarsValid", kVstBarsValid, 2048},
        {"kVstTimeSigValid", kVstTimeSigValid, 8192},
        {"kPlugCategSynth", kPlugCategSynth, 2},
        {"kVstMaxProgNameLen", kVstMaxProgNameLen, 24},
        {"kVstMaxVendorStrLen", kVstMaxVendorStrLen, 64},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// The record itself declares room for two event pointers, so even an empty list takes the full
// declared size. With 8-byte pointers 0 events need 16 + 2 * 8 = 32 bytes and 10 events need 16 +
// 10 * 8 = 96; with 4-byte pointers it is 16 and 48.
TEST(Vst2Interface, EventsRecordSize) {
    EXPECT_EQ(vst_events_bytes(0), offsetof(VstEvents, events) + 2 * sizeof(VstEvent*));
    EXPECT_EQ(vst_events_bytes(10), offsetof(VstEvents, events) + 10 * sizeof(VstEvent*));
}

}  // namespace vst2_interface_test
