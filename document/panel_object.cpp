/*
 * Links panel objects to the container that holds them: it finds their siblings through the parent
 * and tells listeners when an object moves, changes structure or goes away.
 */
#include "document/panel_object.h"

#include <cstring>

std::vector<CDocOb*> sibling_objects(const CDocOb& object) {
    // A cast across to the interface, since a parent need not implement it; a null parent gives
    // null as well.
    auto* parent = dynamic_cast<PanelObjectParent*>(object.GetParent());
    return parent ? parent->ChildObjects() : std::vector<CDocOb*>{};
}

bool is_kind_of_class_named(const CObject& object, const char* class_name) {
    // Bounded walk: a broken base chain can never loop forever.
    const SerialClass* c = object.GetRuntimeClass();
    for (int depth = 0; c && depth < 64; ++depth, c = c->base())
        if (std::strcmp(c->name, class_name) == 0) return true;
    return false;
}

void PanelRect::Set(CDocOb& owner, int32_t view_kind, const KvRect& rect) {
    // An unchanged rectangle stops here, so a listener that sets the same one again causes no
    // endless round.
    if (view_kind != VIEW_PANEL || rect == rect_) return;
    rect_ = rect;
    owner.Notify(NC_RECT, VIEW_PANEL);
}

void notify_parent_structure(CDocOb& object) {
    if (CDocOb* parent = object.GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(&object));
}

void notify_parent_child_gone(CDocOb& object) {
    if (CDocOb* parent = object.GetParent()) parent->Notify(NC_CHILD_GONE, notify_arg(&object));
}
