#pragma once
// A small bitmap button beside a file-name field: a click opens the
// application's file dialog with the parameter's extension and file name,
// and a chosen file becomes the parameter's value.
#include <string>

#include "document/param_watcher.h"
#include "gui/wnd_ob.h"
#include "platform/wnd.h"

class CMyBrowseButton : public CWnd, public CWndOb, public ParamWatcher {
public:
    // The parent visual is not kept.
    explicit CMyBrowseButton(CVisualOb* parent = nullptr);
    ~CMyBrowseButton() override;

    void SetParameter(generic_parameter* parameter) override;
    void OnValueChanged() override;
    void Open() override;
    KvSize GetPreferredSize() override { return {20, 20}; }
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    bool OnChildNotify(uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& result) override;

    // The click: tells the parent, then asks for a file.
    void OnClicked();
    const std::string& extension() const { return extension_; }
    const std::string& file_name() const { return file_name_; }

private:
    std::string extension_ = "wav";
    std::string file_name_;
};
