#pragma once
// A drop-down list bound to an enum parameter: one item per entry of the
// parameter's list (the entry's value as the item's data); choosing an item
// writes its value. A value that is not in the list shows the first item.
#include <vector>

#include "common/enum_list.h"
#include "document/param_watcher.h"
#include "gui/wnd_ob.h"
#include "platform/wnd.h"

class CMyCombobox : public CWnd, public CWndOb, public ParamWatcher {
public:
    explicit CMyCombobox(const KvRect& rect = {});
    ~CMyCombobox() override;

    void OnValueChanged() override;
    void OnListChanged() override;

    void Open() override;
    void SetRect(const KvRect& rect) override;
    KvSize GetPreferredSize() override;
    std::string GetToolTipText() override;
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    bool OnChildNotify(uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& result) override;
    intptr_t OnToolHitTest(KvPoint point, ToolInfo& tool) override { return ToolHitTest(point, tool); }
    const char* OnNeedToolTipText(void* control) override { return ToolTipText(control); }

    void SetWidthChars(int32_t n) { width_chars_ = n; }
    // The list entry panel also registers this visual with the parameter;
    // the registration is removed with the combo box.
    void ListenToParameter();

    // The items and the selected index (kept without a window too).
    const std::vector<enum_entry>& items() const { return items_; }
    int32_t selected() const { return selected_; }
    // The user chose item i.
    void OnUserSelected(int32_t index);

private:
    void fill();
    void select_value(int32_t value);

    int32_t width_chars_ = 3;
    std::vector<enum_entry> items_;
    int32_t selected_ = -1;
    bool listening_ = false;
};
