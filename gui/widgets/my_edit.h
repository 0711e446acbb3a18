#pragma once
// An edit box bound to a parameter: it shows the parameter's value text,
// keeps what is typed to itself and writes it to the parameter (the whole
// text) when it loses the focus, and only when something was typed. Tab and
// Enter move the focus along the panel's tab order.
#include <string>

#include "document/param_watcher.h"
#include "gui/wnd_ob.h"
#include "platform/wnd.h"

class CMyEdit : public CWnd, public CWndOb, public ParamWatcher {
public:
    // `width_chars` -1: by the datatype (6 characters for text, else 4).
    explicit CMyEdit(int32_t datatype, int32_t width_chars = -1);
    CMyEdit(const KvRect& rect, int32_t datatype, int32_t width_chars = -1);
    ~CMyEdit() override;

    void SetParameter(generic_parameter* parameter) override;
    void OnValueChanged() override;
    void OnEnableChanged() override;

    void Open() override;
    void OnKillFocus() override;
    KvSize GetPreferredSize() override;
    std::string GetToolTipText() override;
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    bool OnChildNotify(uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& result) override;
    intptr_t OnToolHitTest(KvPoint point, ToolInfo& tool) override { return ToolHitTest(point, tool); }
    const char* OnNeedToolTipText(void* control) override { return ToolTipText(control); }

    // The up-down buddy's commit: the window text, typed or not.
    void CommitText();
    void SetTextValue(const std::string& text);
    void SetInt(int32_t value);
    void SetFloat(double value);
    std::string GetTextValue();
    int32_t GetInt();
    void SetReadOnly(bool read_only);
    void SetEditable(bool editable) { SetReadOnly(!editable); }

    bool modified() const { return modified_; }
    int32_t datatype() const { return datatype_; }
    // The text a window-less edit shows (natively, the text kept).
    const std::string& shown_text() const { return shown_; }

    // What the window does, callable without one (tests drive them natively).
    void OnFocusGained();
    void OnFocusLost();
    // A typed character; false when it was swallowed (Tab, Enter).
    bool OnTypedChar(uint32_t character);

private:
    void show(const std::string& text);

    int32_t width_chars_;
    int32_t datatype_;
    bool modified_ = false;
    std::string shown_;
};
