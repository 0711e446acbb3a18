#pragma once
// A vertical track bar bound to a parameter's normalised value: the top is
// 1.0, positions 0 to 100 with a tick every 10.
#include "document/param_watcher.h"
#include "gui/wnd_ob.h"
#include "platform/wnd.h"

class CMySliderCtrl : public CWnd, public CWndOb, public ParamWatcher {
public:
    CMySliderCtrl();
    ~CMySliderCtrl() override;

    void OnValueChanged() override;
    void Open() override;
    KvSize GetPreferredSize() override { return {30, 56}; }
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    bool OnChildNotify(uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& result) override;

    // The thumb position a normalised value shows, and the value a position
    // sets (range maximum 100).
    static int32_t position_for(float normalised);
    static float value_for(int32_t position, int32_t range_max = 100);
    // The user moved the thumb to this position.
    void OnUserScrolled(int32_t position);
    int32_t position() const { return position_; }

private:
    int32_t position_ = 0;
};
