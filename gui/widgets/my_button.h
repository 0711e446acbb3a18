#pragma once
// A push button: a press sets its parameter to 1 (when bound), its command
// mapper to 1 (when set) and its "Position" feature to 1; a release sets all
// three to 0. Mouse or the space bar.
#include <memory>
#include <string>

#include "document/feature.h"
#include "document/feature_info.h"
#include "document/param_watcher.h"
#include "gui/wnd_ob.h"
#include "platform/wnd.h"

class control_mapper_bmc_menu;

class CMyButton : public CWnd, public CWndOb, public ParamWatcher, public control_float_normalised, public has_features {
public:
    // The mapper (or null) is owned by the button.
    CMyButton(const std::string& caption, const KvRect& rect, control_mapper_bmc_menu* mapper = nullptr);
    ~CMyButton() override;

    void OnValueChanged() override {}
    void OnListChanged() override {}
    void OnEnableChanged() override {}
    bool DescribeFeature(int number, feature_info& info) override;

    void Open() override;
    KvSize GetPreferredSize() override;
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

    void Press();
    void Release();
    const std::string& caption() const { return caption_; }
    control_mapper_bmc_menu* mapper() const { return mapper_.get(); }

private:
    void set_all(float value);

    std::string caption_;
    std::unique_ptr<control_mapper_bmc_menu> mapper_;
};
