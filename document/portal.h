#pragma once
// "Sub Panel": a window on a container's panel onto the panel of a sibling
// container or hosted plug-in module, found by name, with a scroll-bar mode.
// No pins, no engine object; shown on the panel only.
#include <cstdint>
#include <memory>
#include <string>

#include "document/panel_object.h"
#include "document/parameter_cug_xtra2.h"

class CPortal : public CDocOb {
    KV_DECLARE_SERIAL(CPortal)
public:
    // Scroll-bar modes ("Scroll Bars"); files older than version 68 give 3.
    enum ScrollMode : int32_t { SCROLL_AUTO = 0, SCROLL_NONE = 1, SCROLL_ENABLE = 2, SCROLL_OLD_FILE = 3 };
    static constexpr const char* kNoTarget = "<none>";

    explicit CPortal(Module_Info* type = nullptr);
    // Code 16 to the parent.
    ~CPortal() override;
    static CDocOb* Create(Module_Info* type);

    // The base fields, the target name, the panel rectangle, and from
    // version 68 on the scroll mode.
    void Serialize(CArchive& ar) override;
    // The panel: the window onto the target, made by the panel layer.
    CVisualOb* CreateView(int32_t view_kind) override;
    KvRect GetRect(int32_t view_kind) override { return rect_.Get(view_kind); }
    void SetRect(int32_t view_kind, const KvRect& rect) override { rect_.Set(*this, view_kind, rect); }
    // The target name; renaming does nothing.
    std::string GetName() override { return target_name_; }
    // "Sub Panel", then "Scroll Bars".
    ParameterIterator* IterateParameters() override;

    int32_t GetScrollMode() { return scroll_mode_; }
    // Stores the mode; code 48 with the portal, then the parent's code 14.
    void SetScrollMode(int32_t mode);
    // "<none>", then a "," and the name of every module child of the parent
    // that is a container or a hosted plug-in module, in list order. Kept as
    // the target list and returned.
    std::string GetTargetList();
    // The number of the entry of the last-made target list whose text is the
    // target name; 0 when none is.
    int32_t GetTargetIndex();
    // The entry of that number in the last-made target list becomes the
    // target name (entry 0 the text "<none>"); then as SetScrollMode. A
    // number without an entry changes nothing.
    void SetTargetIndex(int32_t number);
    // The first module child of the parent named as the target; null for an
    // empty target name or when none is.
    CDocOb* FindTarget();

    const std::string& target_list() const { return target_list_; }

private:
    void settings_changed();

    std::string target_name_;
    PanelRect rect_;
    int32_t scroll_mode_ = SCROLL_AUTO;
    it_parameter_list::List parameters_;
    std::string target_list_;
};
