#include "plugin/kv_vst_editor.h"

#include "plugin/kv_vst.h"
#include "plugin/plugin_document.h"

kv_vst_editor::kv_vst_editor(KvVst* plugin) : AEffEditor(plugin), plugin_(plugin) {
    updateFlag = 0;
    kv_plugin_document* doc = plugin->application().GetDocument();
    view_.set_document(doc ? doc->FirstSubContainer() : nullptr);
    kv_view_rect r;
    if (doc) {
        r.right = doc->GetEditorWidth();
        r.bottom = doc->GetEditorHeight();
    }
    view_.set_rect(r);
    rect_.top = 0;
    rect_.left = 0;
    rect_.bottom = static_cast<int16_t>(view_.rect().bottom);
    rect_.right = static_cast<int16_t>(view_.rect().right);
}

kv_vst_editor::~kv_vst_editor() { view_.close(); }

bool kv_vst_editor::getRect(ERect** rect) {
    if (!rect) return false;
    *rect = &rect_;
    return true;
}

bool kv_vst_editor::open(void* parent) {
    systemWindow = parent;
    kv_plugin_document* doc = plugin_->application().GetDocument();
    view_.set_document(doc ? doc->FirstSubContainer() : nullptr);
    view_.set_parent(parent);
    view_.open();
    return true;
}

void kv_vst_editor::close() {
    view_.close();
    systemWindow = nullptr;
}

void kv_vst_editor::idle() { plugin_->application().OnIdle(); }
