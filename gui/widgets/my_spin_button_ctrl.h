#pragma once
// An up-down control beside an edit box (its buddy): the arrows write the
// next number into the edit box, which then commits it to the parameter.
// Without a parameter it counts from 1 to 128.
#include "document/param_watcher.h"
#include "gui/wnd_ob.h"
#include "platform/wnd.h"

class CMyEdit;

class CMySpinButtonCtrl : public CWnd, public CWndOb, public ParamWatcher {
public:
    CMySpinButtonCtrl();
    ~CMySpinButtonCtrl() override;

    // Set by the builder before the control opens.
    void SetBuddy(CMyEdit* buddy) { buddy_ = buddy; }
    CMyEdit* buddy() const { return buddy_; }

    void OnValueChanged() override;
    void OnEnableChanged() override;
    void Open() override;
    KvSize GetPreferredSize() override;
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    bool OnChildNotify(uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& result) override;

    // The range the control counts in.
    struct Range {
        int32_t lower, upper;
    };
    Range range();

private:
    CMyEdit* buddy_ = nullptr;
};
