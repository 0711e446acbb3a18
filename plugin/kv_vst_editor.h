#pragma once
// The plug-in's editor as the host sees it: its fixed size, and the panel
// view opened in the host's window. At every open the patch container fills
// the view with its panel; a close closes the panel and its window.
#include "gui/kelvortan_view.h"
#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/vst2_records.h"

class KvVst;
class kv_patch_container;

class kv_vst_editor : public AEffEditor {
public:
    // Sizes without a width or height from the document, and the largest.
    static constexpr int32_t kDefaultWidth = 400;
    static constexpr int32_t kDefaultHeight = 300;
    static constexpr int32_t kMaxSize = 4096;

    explicit kv_vst_editor(KvVst* plugin);
    ~kv_vst_editor() override;

    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;
    void idle() override;

    bool is_view_open() const { return view_.IsOpen(); }
    CKelvortanViewVST& view() { return view_; }
    // The patch container the view shows.
    kv_patch_container* patch() const { return patch_; }
    // The view's window while the editor is open, else null.
    void* view_window() const { return view_.GetSafeHwnd(); }

private:
    KvVst* plugin_;
    kv_patch_container* patch_ = nullptr;
    ERect rect_{};
    CKelvortanViewVST view_;
};
