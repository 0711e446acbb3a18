#pragma once
// The record a plug-in passes with audioMasterOpenFileSelector to have the
// host show a file dialog, and again with audioMasterCloseFileSelector when
// it is done with the answer.
#include <cstddef>
#include <cstdint>

// What the plug-in asks for (VstFileSelect::command).
enum VstFileSelectCommand : int32_t {
    kVstFileLoad = 0,
    kVstFileSave = 1,
    kVstMultipleFilesLoad = 2,
    kVstDirectorySelect = 3,
};

// VstFileSelect::type: the only kind there is.
enum VstFileSelectType : int32_t {
    kVstFileType = 0,
};

// One kind of file the dialog offers; texts end with a 0 byte inside
// their arrays.
struct VstFileType {
    char name[128];  // shown in the dialog's list of types
    char macType[8];
    char dosType[8];  // the Windows extension
    char unixType[8];
    char mimeType1[128];
    char mimeType2[128];
};

struct VstFileSelect {
    int32_t command;      // VstFileSelectCommand
    int32_t type;         // VstFileSelectType
    int32_t macCreator;   // 0: none
    int32_t nbFileTypes;  // entries of fileTypes
    VstFileType* fileTypes;
    char title[1024];  // the dialog's caption
    char* initialPath;
    // The chosen file or folder (load, save, folder): the plug-in's own
    // buffer of sizeReturnPath bytes, or null to have the host allocate
    // one, which it frees at audioMasterCloseFileSelector.
    char* returnPath;
    int32_t sizeReturnPath;
    // The chosen files of a multiple load: a list the host allocates, freed
    // at audioMasterCloseFileSelector.
    char** returnMultiplePaths;
    int32_t nbReturnPath;  // paths chosen
    intptr_t reserved;     // the host's own
    char future[116];
};

static_assert(sizeof(VstFileType) == 408);
static_assert(offsetof(VstFileType, dosType) == 136);
static_assert(offsetof(VstFileSelect, nbFileTypes) == 12);
static_assert(offsetof(VstFileSelect, fileTypes) == 16);
#if INTPTR_MAX == INT64_MAX
static_assert(offsetof(VstFileSelect, title) == 24);
static_assert(offsetof(VstFileSelect, initialPath) == 1048);
static_assert(offsetof(VstFileSelect, returnPath) == 1056);
static_assert(offsetof(VstFileSelect, sizeReturnPath) == 1064);
static_assert(offsetof(VstFileSelect, returnMultiplePaths) == 1072);
static_assert(offsetof(VstFileSelect, nbReturnPath) == 1080);
static_assert(offsetof(VstFileSelect, reserved) == 1088);
static_assert(offsetof(VstFileSelect, future) == 1096);
static_assert(sizeof(VstFileSelect) == 1216);
#else
static_assert(offsetof(VstFileSelect, title) == 20);
static_assert(offsetof(VstFileSelect, initialPath) == 1044);
static_assert(offsetof(VstFileSelect, returnPath) == 1048);
static_assert(offsetof(VstFileSelect, sizeReturnPath) == 1052);
static_assert(offsetof(VstFileSelect, returnMultiplePaths) == 1056);
static_assert(offsetof(VstFileSelect, nbReturnPath) == 1060);
static_assert(offsetof(VstFileSelect, reserved) == 1064);
static_assert(offsetof(VstFileSelect, future) == 1068);
static_assert(sizeof(VstFileSelect) == 1184);
#endif
