#pragma once
// The document of "Control Plugs": a module whose pins are editable values
// that panel widgets bind to by feature number. An output pin sends the
// widget's value into the patch; an input shows what the patch sends (an
// audio input as a running average, a text input as its text). The engine
// object reports on the audio thread; the GUI thread's refresh hands the
// values to the pins' feature variables, which update the widgets.
//
// The stored form is the module part's (the pins are stored as
// CPlugControled pins).
//
// Panel seam: a skinned panel control object ("Image" and its kind) that
// targets this module and is in no group registers itself as the
// module's panel control; it clears the registration only when it is its
// own (ClearPanelControl).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/thread_safe_string.h"
#include "document/cug.h"

class ControlPlugText {
public:
    ControlPlugText(int32_t pin_index, const std::string& text) : pin_index_(pin_index) { text_.Set(text); }
    int32_t pin_index() const { return pin_index_; }
    // Audio thread.
    void Post(const std::string& text) {
        text_.Set(text);
        changed_.store(1);
    }
    // GUI thread: true (and the mark cleared) when a text came.
    bool TakeChange() { return changed_.exchange(0) != 0; }
    std::string Text() const { return text_.Get(); }

private:
    int32_t pin_index_;
    std::atomic<int32_t> changed_{0};
    MyThreadSafeString text_;
};

class CControlPlugs : public CUG {
    KV_DECLARE_SERIAL(CControlPlugs)
public:
    explicit CControlPlugs(Module_Info* type = nullptr) : CUG(type) {}
    static CDocOb* Create(Module_Info* type) { return new CControlPlugs(type); }

    // Command 34922 is ignored.
    void OnCommand(int32_t command_id) override;
    // The module part's engine object; then one pending-text record per
    // text input (pin index counting every pin).
    ug_base* CreateEngineObject() override;
    // GUI thread: the engine's new averages and texts to the pins' feature
    // variables.
    void Refresh() override;
    // Feature n: the n-th CPlugControled pin's variable, its control side
    // and its name.
    bool DescribeFeature(int number, feature_info& info) override;

    // Audio thread: a text input's new text.
    void PostPinText(int32_t pin_index, const std::string& text);
    const std::vector<std::unique_ptr<ControlPlugText>>& pending_texts() const { return texts_; }

    void SetPanelControl(CDocOb* control) { panel_control_ = control; }
    // Clears the registration only when it is `control`'s.
    void ClearPanelControl(CDocOb* control) {
        if (panel_control_ == control) panel_control_ = nullptr;
    }
    CDocOb* panel_control() const { return panel_control_; }

private:
    std::vector<std::unique_ptr<ControlPlugText>> texts_;
    CDocOb* panel_control_ = nullptr;
};
