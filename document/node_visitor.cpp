#include "document/node_visitor.h"

#include "document/container.h"
#include "document/hosted_library_module.h"

void vi_OnFileUpdate::Walk(CContainer& top) {
    CDocOb* outer = accepting_;
    accepting_ = &top;
    top.Accept(*this);
    accepting_ = outer;
}

void vi_OnFileUpdate::VisitObject(CDocOb* object) {
    if (auto* hosted = dynamic_cast<HostedLibraryModule*>(object)) hosted->OnDllFileChanged();
    auto* container = dynamic_cast<CContainer*>(object);
    if (container && container != accepting_) Walk(*container);
}
