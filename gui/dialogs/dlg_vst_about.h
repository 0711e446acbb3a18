#pragma once
// The about box: the patch's about text in a read-only field and an OK
// button (template 164). CMyView runs it modally on a worker thread.
#include <string>

#include "platform/dialog.h"

class dlg_vst_about : public CDialog {
public:
    static constexpr int32_t kTemplate = 164;
    static constexpr int32_t kTextField = 1055;

    explicit dlg_vst_about(void* parent_window) : CDialog(kTemplate, parent_window) {}

    void set_text(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }
    bool OnInitDialog() override;

private:
    std::string text_;
};

// The text with every line break as the multi-line field wants it ("\r\n").
std::string about_field_text(const std::string& text);
