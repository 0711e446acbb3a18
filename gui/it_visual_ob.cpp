/*
 * Steps of the child iterators that edit or search: one kind walks a container's list of visuals,
 * the other treats a single pointer field as a list of at most one. Both change the container
 * directly and neither deletes a visual.
 */
#include "gui/it_visual_ob.h"

#include <algorithm>

CVisualOb* it_visual_ob_list::RemoveCurrent() {
    if (at_ == list_.end()) return nullptr;
    CVisualOb* v = *at_;
    // Erasing yields the following position, so a removal loop must not call Next as well.
    at_ = list_.erase(at_);
    return v;
}

bool it_visual_ob_list::Find(CVisualOb* visual) {
    at_ = std::find(list_.begin(), list_.end(), visual);
    return at_ != list_.end();
}

void it_visual_ob_list::InsertBefore(CVisualOb* visual) {
    if (at_ == list_.end())
        list_.push_front(visual);
    else
        list_.insert(at_, visual);
}

void it_visual_ob_list::Last() { at_ = list_.empty() ? list_.end() : std::prev(list_.end()); }

void it_visual_ob_list::Prev() {
    if (at_ == list_.end()) return;
    // Stepping back from the head gives end(), so a walk from Last finishes through IsDone too.
    at_ = at_ == list_.begin() ? list_.end() : std::prev(at_);
}

CVisualOb* it_visual_ob_single::RemoveCurrent() {
    if (IsDone()) return nullptr;
    CVisualOb* v = field_;
    field_ = nullptr;
    valid_ = false;
    return v;
}

bool it_visual_ob_single::Find(CVisualOb* visual) {
    valid_ = field_ && field_ == visual;
    return valid_;
}
