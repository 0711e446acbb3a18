#pragma once
// The hosted plug-in's own editor: a plain child window the size of the
// plug-in's editor rectangle, in which the plug-in opens its editor. The
// editor is open exactly while this window exists; deleting the frame
// closes it.
#include <cstdint>

#include "hosting/control_client.h"

class VST_Wrapper;

class CControlClient_vst2 : public CControlClient {
public:
    static constexpr uintptr_t kControlId = 88;

    // Deleted by its parent when the parent closes.
    explicit CControlClient_vst2(VST_Wrapper* wrapper);
    // Closes the plug-in's editor when this frame opened it.
    ~CControlClient_vst2() override;

    void Open() override { OpenEditor(); }
    KvSize GetPreferredSize() override { return GetEditorSize(); }

    // Creates the child window and opens the plug-in's editor in it; when
    // the window cannot be made, the editor stays closed and so does the
    // visual.
    void OpenEditor();
    // The plug-in's editor rectangle (20 x 20 when it gives none).
    KvSize GetEditorSize();

    VST_Wrapper* wrapper() const { return wrapper_; }

private:
    VST_Wrapper* wrapper_;
    bool editor_opened_ = false;
};
