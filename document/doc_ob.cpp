#include "document/doc_ob.h"

#include <algorithm>

#include "document/load_version.h"
#include "document/module_info.h"
#include "document/module_type_resolver.h"
#include "document/panel_services.h"

KV_IMPLEMENT_SERIAL_ABSTRACT(CDocOb, CObject, 1)

CDocOb::CDocOb(Module_Info* type) : type_(type) {}

CDocOb::~CDocOb() {
    if (parent_)
        if (DocumentLink* doc = parent_->GetDocument()) doc->Notify(NC_DELETED, this);
}

void CDocOb::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    const int32_t v = get_load_version();
    if (v > 7 && v < 79) read_legacy_type(ar.ReadInt());
    if (v >= 79) {
        const std::string name = ar.ReadString();
        type_ = find_module_type(name);
        type_unresolved_ = type_ == nullptr;
        unresolved_type_ = type_ ? std::string() : name;
    }
    if (v < 59) {
        bool created = false;
        CObject* old_parent = ar.ReadObject(nullptr, &created);
        if (created) dropped_.reset(old_parent);
    }
}

void CDocOb::read_legacy_type(int32_t legacy) {
    if (legacy < 0) return;
    type_ = find_module_type_by_legacy_id(legacy);
    type_unresolved_ = type_ == nullptr;
    unresolved_type_ = type_ ? std::string() : "BI" + std::to_string(legacy);
}

DocumentLink* CDocOb::GetDocument() { return parent_ ? parent_->GetDocument() : nullptr; }

ApplicationLink* CDocOb::GetApplication() {
    DocumentLink* doc = GetDocument();
    return doc ? doc->Application() : nullptr;
}

void CDocOb::ShowHelp() {
    if (!type_) return;
    std::string name = type_->GetName();
    std::replace(name.begin(), name.end(), ' ', '_');
    if (ApplicationLink* app = GetApplication()) app->ShowHelpTopic("Modules.htm#mod_" + name);
}

void CDocOb::OpenPropertiesWindow() {
    std::string title;
    if (type_) {
        title = type_->GetDisplayName();
        if (title.empty()) title = type_->GetName();
    }
    const std::string name = GetName();
    if (name != title) title += " '" + name + "'";
    if (DocumentLink* doc = GetDocument()) doc->OpenWindow(this, VIEW_PROPERTIES, title, -1);
}

void CDocOb::OnCommand(int32_t command_id) {
    if (command_id == CMD_PROPERTIES)
        OpenPropertiesWindow();
    else if (command_id == CMD_HELP)
        ShowHelp();
}

void CDocOb::AddPropertiesPanel(CVisualOb& group) {
    if (PanelServices* panel = panel_services()) panel->AddPropertiesPanel(*this, group);
}

void CDocOb::Delete() {
    Notify(NC_DELETED, notify_arg(this));
    DocumentLink* doc = GetDocument();
    if (parent_) parent_->RemoveChild(this);
    if (doc) doc->SetModified(true);
    delete this;
}

void CDocOb::SetSelected(bool selected, bool exclusive) {
    if (exclusive && parent_) parent_->SelectChildren(false, this);
    const uint8_t s = selected ? 1 : 0;
    if (s == selected_) return;
    selected_ = s;
    Notify(NC_SELECTION, s);
}

uint32_t CDocOb::GetTypeFlags() { return type_ ? type_->GetFlags() : 0; }

bool CDocOb::IsInSelection() {
    if (selected_) return true;
    return parent_ ? parent_->IsInSelection() : false;
}

ParameterIterator* CDocOb::IterateParameters() { return new EmptyIterator<generic_parameter>; }

void CDocOb::SetDocumentModified() {
    if (DocumentLink* doc = GetDocument()) doc->SetModified(true);
}

void CDocOb::RequestRefresh() {
    if (ApplicationLink* app = GetApplication()) app->RequestRefresh(this);
}

void CDocOb::CancelRefresh() {
    if (ApplicationLink* app = GetApplication()) app->CancelRefresh(this);
}

void CDocOb::MoveTo(int32_t x, int32_t y, int32_t view_kind) {
    KvRect r = GetRect(view_kind);
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    r = {x, y, x + w, y + h};
    SetRect(view_kind, r);
}

CDocOb* CDocOb::CreateByTypeName(const std::string& type_name) {
    Module_Info* type = find_module_type(type_name);
    if (!type || !type->document_factory()) return nullptr;
    CDocOb* object = type->document_factory()(type);
    if (object) object->OnCreated();
    return object;
}

CDocOb* read_doc_ob(CArchive& ar, bool* created) { return ar.ReadObjectOf<CDocOb>(created); }

CArchive& operator>>(CArchive& ar, CDocOb*& object) {
    object = read_doc_ob(ar);
    return ar;
}
