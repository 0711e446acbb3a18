#pragma once
// Plug-in side base of the editor: the object the dispatcher's editor calls
// (effEditGetRect, effEditOpen, effEditClose, effEditIdle, keys) go to.
#include <cstdint>

#include "platform/vst2/vst2_records.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr);
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // `*rect` := the editor's rectangle (none here); true when given.
    virtual bool getRect(ERect** rect);
    // `parent` is the host's window (an HWND on Windows), kept as the
    // system window; true when the editor opened.
    virtual bool open(void* parent);
    virtual void close();
    virtual void idle() {}
    virtual void top() {}
    virtual void sleep() {}
    virtual bool onKeyDown(VstKeyCode& key) { return false; }
    virtual bool onKeyUp(VstKeyCode& key) { return false; }
    virtual bool setKnobMode(int32_t mode) { return false; }

    AudioEffect* getEffect() const { return effect; }
    void* getSystemWindow() const { return systemWindow; }

protected:
    AudioEffect* effect;
    void* systemWindow;
    int32_t updateFlag;
};
