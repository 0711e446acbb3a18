#include "document/tab_box.h"

#include <algorithm>

#include "common/it_enum_list.h"
#include "document/load_version.h"
#include "document/module_type_resolver.h"
#include "document/panel_services.h"
#include "document/text_measure.h"

KV_IMPLEMENT_SERIAL(CTabBox, CDocOb, 1, false)

CTabBox::CTabBox(Module_Info* type) : CDocOb(type) {
    parameters_.push_back(std::make_unique<parameter_cug_xtra2>(this, "Tab List", &CTabBox::SetTabList,
                                                                &CTabBox::GetTabList, false, std::string()));
}

CTabBox::~CTabBox() {
    tagged_.clear();
    notify_parent_child_gone(*this);
    parameters_.clear();
}

CDocOb* CTabBox::Create(Module_Info* type) { return new CTabBox(type); }

void CTabBox::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    if (get_load_version() <= 40)
        SetType(find_module_type("Panel Group"));
    else
        CDocOb::Serialize(ar);
    tab_list_ = ar.ReadString();
    rect_.Read(ar);
    // Siblings met here for the first time are held by the archive until
    // their container claims them.
    while (CObject* object = ar.ReadSharedObject(nullptr)) {
        auto* doc_ob = dynamic_cast<CDocOb*>(object);
        if (!doc_ob) continue;
        const int32_t tab = ar.ReadInt();
        AddTaggedObject(doc_ob, tab);
    }
}

void CTabBox::AfterLoad() {
    const std::vector<CDocOb*> siblings = sibling_objects(*this);
    std::erase_if(tagged_, [&](const std::unique_ptr<tagedDocObject>& r) {
        return std::find(siblings.begin(), siblings.end(), r->object) == siblings.end();
    });
}

CVisualOb* CTabBox::CreateView(int32_t view_kind) {
    if (view_kind != VIEW_PANEL) return nullptr;
    RebuildTabs();
    PanelServices* panel = panel_services();
    return panel ? panel->CreateTabBoxWnd(*this) : nullptr;
}

void CTabBox::Delete() {
    Notify(NC_TABBOX_DELETED, 0);
    tagged_.clear();
    CDocOb::Delete();
}

ParameterIterator* CTabBox::IterateParameters() { return new it_parameter_list(parameters_); }

void CTabBox::SetTabList(const std::string& list) {
    tab_list_ = list;
    RebuildTabs();
}

void CTabBox::RebuildTabs() {
    std::vector<std::string> texts;
    it_enum_list it(tab_list_);
    for (it.First(); !it.IsDone() && texts.size() < kMaxTabs; it.Next()) texts.push_back(it.CurrentItem().text);
    const std::vector<int32_t> widths = measure_text_widths(GetParent(), "tabbox", texts);
    tabs_.clear();
    for (size_t i = 0; i < texts.size(); ++i) tabs_.push_back({widths[i] + kTabPadding, texts[i]});
    const int32_t last = static_cast<int32_t>(tabs_.size()) - 1;
    for (auto& r : tagged_) r->tab = std::min(r->tab, last);
    notify_parent_structure(*this);
}

tagedDocObject* CTabBox::FindTaggedObject(const CDocOb* object) {
    for (auto& r : tagged_)
        if (r->object == object) return r.get();
    return nullptr;
}

void CTabBox::AddTaggedObject(CDocOb* object, int32_t tab) {
    tagged_.push_back(std::make_unique<tagedDocObject>(tagedDocObject{object, tab}));
}

void CTabBox::RemoveTaggedObject(const CDocOb* object) {
    const auto it = std::find_if(tagged_.begin(), tagged_.end(),
                                 [&](const std::unique_ptr<tagedDocObject>& r) { return r->object == object; });
    if (it != tagged_.end()) tagged_.erase(it);
}
