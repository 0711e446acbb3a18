#pragma once
// What the panel-only document objects (panel groups, sub panels, tabbed
// boxes) share: their place on the panel and what they ask of the container
// that holds them.
#include <cstdint>
#include <string>
#include <vector>

#include "document/doc_ob.h"

// The container of panel objects implements it; tests replace it.
class PanelObjectParent {
public:
    virtual ~PanelObjectParent() = default;
    // Every child (modules, wires, panel objects), in list order.
    virtual std::vector<CDocOb*> ChildObjects() = 0;
};

// The children of the object's parent, in list order; none without a parent
// (or with one that lists no children).
std::vector<CDocOb*> sibling_objects(const CDocOb& object);

// The object's run-time class is the stored class of that name or derives
// from it (matched by class name, so the class need not be linked in).
bool is_kind_of_class_named(const CObject& object, const char* class_name);

// The place of a panel object on the panel (view kind 128).
class PanelRect {
public:
    static constexpr KvRect kDefault{0, 0, 200, 150};

    // The rectangle for the panel; all 0 for any other view kind.
    KvRect Get(int32_t view_kind) const { return view_kind == VIEW_PANEL ? rect_ : KvRect{}; }
    // For the panel and a different rectangle: stores it and tells the
    // owner's listeners code 35 with 128. Otherwise nothing.
    void Set(CDocOb& owner, int32_t view_kind, const KvRect& rect);
    void Read(CArchive& ar) { rect_ = ar.ReadRect(); }

private:
    KvRect rect_ = kDefault;
};

// Code 14 with the object to its parent, when it has one.
void notify_parent_structure(CDocOb& object);
// Code 16 with the object to its parent, when it has one (destructors).
void notify_parent_child_gone(CDocOb& object);
