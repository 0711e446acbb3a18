#include "plugin/kv_vst_editor.h"

#include "document/doc_ob.h"
#include "plugin/kv_vst.h"
#include "plugin/plugin_document.h"

namespace {
int32_t side(int32_t given, int32_t fallback) {
    if (given <= 0) return fallback;
    return given > kv_vst_editor::kMaxSize ? kv_vst_editor::kMaxSize : given;
}
}  // namespace

kv_vst_editor::kv_vst_editor(KvVst* plugin) : AEffEditor(plugin), plugin_(plugin) {
    updateFlag = 0;
    kv_plugin_document* doc = plugin->application().GetDocument();
    patch_ = doc ? doc->FirstSubContainer() : nullptr;
    view_.SetDocOb(patch_ ? patch_->PanelDocument() : nullptr);
    const int32_t width = side(doc ? doc->GetEditorWidth() : 0, kDefaultWidth);
    const int32_t height = side(doc ? doc->GetEditorHeight() : 0, kDefaultHeight);
    view_.SetRect({0, 0, width, height});
    const KvRect r = view_.GetRect();
    rect_.top = 0;
    rect_.left = 0;
    rect_.bottom = static_cast<int16_t>(r.bottom);
    rect_.right = static_cast<int16_t>(r.right);
}

kv_vst_editor::~kv_vst_editor() { view_.Close(); }

bool kv_vst_editor::getRect(ERect** rect) {
    if (!rect) return false;
    *rect = &rect_;
    return true;
}

bool kv_vst_editor::open(void* parent) {
    systemWindow = parent;
    if (view_.IsOpen()) view_.Close();
    kv_plugin_document* doc = plugin_->application().GetDocument();
    patch_ = doc ? doc->FirstSubContainer() : nullptr;
    CDocOb* container = patch_ ? patch_->PanelDocument() : nullptr;
    view_.SetDocOb(container);
    view_.set_parent_window(parent);
    if (container) container->AddPropertiesPanel(view_);
    view_.Open();
    return true;
}

void kv_vst_editor::close() {
    view_.Close();
    view_.set_parent_window(nullptr);
    systemWindow = nullptr;
}

void kv_vst_editor::idle() { plugin_->application().OnIdle(); }
