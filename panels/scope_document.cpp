#include "panels/scope_document.h"

#include "document/pin_types.h"
#include "document/plug.h"

KV_IMPLEMENT_SERIAL(Ctl_Scope, Ctl_SelfDrawing, 1, false)

Ctl_Scope::Ctl_Scope(Module_Info* type) : Ctl_SelfDrawing(type) {
    SetDatatype(DT_ENUM);
    SetRect(128, KvRect{0, 0, 100, 100});
    SetRect(256, KvRect{0, 0, 100, 120});
}

ug_base* Ctl_Scope::CreateEngineObject() {
    ug_base* u = Ctl_SelfDrawing::CreateEngineObject();
    if (auto* scope = dynamic_cast<ug_scope*>(u)) scope->set_display(buffer_.data(), &state_error_);
    CPlug2* a = FindPlug("Signal A");
    CPlug2* b = FindPlug("Signal B");
    a_wired_ = a && a->CountEngineConnections() > 0;
    b_wired_ = b && b->CountEngineConnections() > 0;
    return u;
}
