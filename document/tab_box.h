#pragma once
// "Tabbed Box": a box with tabs on a container's panel. It remembers which
// tab each of a set of sibling objects belongs to, for its visual to show
// them by tab. No pins, no engine object; shown on the panel only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/panel_object.h"
#include "document/parameter_cug_xtra2.h"

struct tab_info {
    int32_t width = 0;  // pixels: the text's width in the "tabbox" font + 6
    std::string text;
};

// A sibling on a tab; the object is not owned.
struct tagedDocObject {
    CDocOb* object = nullptr;
    int32_t tab = 0;
};

class CTabBox : public CDocOb {
    KV_DECLARE_SERIAL(CTabBox)
public:
    static constexpr const char* kDefaultTabList = "TAB1,TAB2";
    static constexpr int32_t kTabPadding = 6;
    // A "range" tab list asks for as many tabs as its bounds span; no panel
    // shows more than these.
    static constexpr size_t kMaxTabs = 256;

    explicit CTabBox(Module_Info* type = nullptr);
    // Frees the tagged records, then code 16 to the parent.
    ~CTabBox() override;
    static CDocOb* Create(Module_Info* type);

    // Up to version 40 the type is "Panel Group" and no base fields are
    // stored; then the tab list, the panel rectangle and the tagged objects
    // (object references, each CDocOb followed by its tab index; null ends).
    void Serialize(CArchive& ar) override;
    // Drops the records of objects that are not siblings (a damaged file
    // may tag an object that no container holds).
    void AfterLoad() override;
    // The panel: the tabs rebuilt, then the tabbed box made by the panel
    // layer.
    CVisualOb* CreateView(int32_t view_kind) override;
    // Code 43 with null, the records freed, then the base deletion.
    void Delete() override;
    KvRect GetRect(int32_t view_kind) override { return rect_.Get(view_kind); }
    void SetRect(int32_t view_kind, const KvRect& rect) override { rect_.Set(*this, view_kind, rect); }
    // "Tab List".
    ParameterIterator* IterateParameters() override;

    std::string GetTabList() { return tab_list_; }
    // Stores the list, then rebuilds the tabs.
    void SetTabList(const std::string& list);
    // One tab per entry of the tab list (at most kMaxTabs), measured in the "tabbox" font of
    // the parent's skin; records on a tab past the last move to the last
    // (-1 when there are no tabs); then the parent's code 14.
    void RebuildTabs();

    tagedDocObject* FindTaggedObject(const CDocOb* object);
    void AddTaggedObject(CDocOb* object, int32_t tab);
    // Removes and frees the first record of the object.
    void RemoveTaggedObject(const CDocOb* object);

    const std::vector<tab_info>& tabs() const { return tabs_; }
    const std::vector<std::unique_ptr<tagedDocObject>>& tagged_objects() const { return tagged_; }

private:
    std::vector<tab_info> tabs_;
    std::string tab_list_ = kDefaultTabList;
    PanelRect rect_;
    it_parameter_list::List parameters_;
    std::vector<std::unique_ptr<tagedDocObject>> tagged_;
};
