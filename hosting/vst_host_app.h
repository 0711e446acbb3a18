#pragma once
// What a hosted VST 2 plug-in's wrapper asks of its owner when it answers
// the plug-in's host calls.
#include <cstdint>
#include <string>

struct VstEvents;
struct VstTimeInfo;

class VST_HostApp {
public:
    virtual ~VST_HostApp() = default;
    // Idle calls from the application's idle pass start and stop.
    virtual void wantIdle() = 0;
    virtual void stopIdle() = 0;
    // MIDI the plug-in sends.
    virtual void processEvents(VstEvents* events) = 0;
    // The engine's time information, or null without an engine.
    virtual VstTimeInfo* getTime(int32_t flags) = 0;
    virtual int32_t getSampleRate() = 0;
    virtual int32_t getBlockSize() = 0;
    // Kinds of openFileSelector: the save and open dialogs (the open flag
    // of the application's file dialog) and the folder picker.
    static constexpr int32_t kSelectSave = 0;
    static constexpr int32_t kSelectOpen = 1;
    static constexpr int32_t kSelectFolder = 2;
    // A file dialog of that kind for files of the type (an extension,
    // empty: any), starting from `path` (a folder ends with a backslash).
    // Answers 1 when the user chose a file or folder, whose full path then
    // comes back in `path`.
    virtual int32_t openFileSelector(int32_t kind, std::string& file_type, std::string& path) = 0;
    // The plug-in changed one of its parameters.
    virtual void automate(int32_t index, float value) {}
    // Load a temporary copy of the library instead of the file itself.
    virtual bool copyDllBeforeLoading() = 0;
    // The plug-in's programs or parameters changed as a whole.
    virtual void updateDisplay() {}
    // Whether the plug-in's call comes where its host may open a window
    // and wait for the user: the application's GUI thread, outside the
    // audio calls into the plug-in (host_call_thread.h).
    virtual bool onGuiThread() = 0;
};
