/*
 * Ties a plug-in's editor to a child window: the constructor takes its size from the editor
 * rectangle, OpenEditor creates the window under the parent's, and the destructor closes the
 * editor and then the visual.
 */
#include "hosting/control_client_vst2.h"

#include "hosting/vst_wrapper.h"

CControlClient_vst2::CControlClient_vst2(VST_Wrapper* wrapper) : wrapper_(wrapper) {
    SetFlags(VF_OWNED, true);
    const KvSize s = GetEditorSize();
    SetRect({0, 0, s.cx, s.cy});
}

CControlClient_vst2::~CControlClient_vst2() {
    // The editor is closed before Close() runs, because the plug-in opened it inside this window.
    if (editor_opened_ && wrapper_) wrapper_->editClose();
    editor_opened_ = false;
    Close();
}

KvSize CControlClient_vst2::GetEditorSize() {
    if (!wrapper_) return {20, 20};
    const VST_Wrapper::Rect r = wrapper_->getEditorRect();
    return {r.right - r.left, r.bottom - r.top};
}

void CControlClient_vst2::OpenEditor() {
    CWndOb* parent = GetParentWndOb();
    CWnd* parent_window = parent ? parent->window() : nullptr;
    // A second call finds the window already made and returns, so the editor is not opened twice.
    if (!parent_window || IsWindow()) return;
    if (!CreateEx(0, nullptr, "", KV_WS_CHILD | KV_WS_VISIBLE, GetRectInWindow(), parent_window->GetSafeHwnd(),
                  kControlId))
        return;
    CVisualOb::Open();
    if (wrapper_ && wrapper_->isLoaded()) {
        wrapper_->editOpen(GetSafeHwnd());
        editor_opened_ = true;
    }
}
