#pragma once
// "Panel Group": a titled frame on a container's panel. No pins, no engine
// object; shown on the panel only.
#include <memory>
#include <string>

#include "document/panel_object.h"
#include "document/parameter_cug_xtra2.h"

class CPanelBox2 : public CDocOb {
    KV_DECLARE_SERIAL(CPanelBox2)
public:
    explicit CPanelBox2(Module_Info* type = nullptr);
    // Code 16 to the parent.
    ~CPanelBox2() override;
    static CDocOb* Create(Module_Info* type);

    // Up to version 40 the type is "Panel Group" and no base fields are
    // stored; then the title and the panel rectangle.
    void Serialize(CArchive& ar) override;
    // The panel: the titled frame made by the panel layer; no other view.
    CVisualOb* CreateView(int32_t view_kind) override;
    KvRect GetRect(int32_t view_kind) override { return rect_.Get(view_kind); }
    void SetRect(int32_t view_kind, const KvRect& rect) override { rect_.Set(*this, view_kind, rect); }
    // The title.
    std::string GetName() override { return title_; }
    // Stores the title, code 10 with null.
    void SetName(const std::string& name) override;
    // "Title".
    ParameterIterator* IterateParameters() override;

private:
    std::string title_ = "Group";
    PanelRect rect_;
    it_parameter_list::List parameters_;
};
