#pragma once
// The plug-in's editor as the host sees it: its fixed size, and the view
// opened in the host's window.
#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/vst2_records.h"
#include "plugin/editor_view.h"

class KvVst;

class kv_vst_editor : public AEffEditor {
public:
    explicit kv_vst_editor(KvVst* plugin);
    ~kv_vst_editor() override;

    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;
    void idle() override;

    bool is_view_open() const { return view_.is_open(); }
    kv_plain_view& view() { return view_; }

private:
    KvVst* plugin_;
    ERect rect_{};
    kv_plain_view view_;
};
