#include "document/it_doc_ob.h"

#include "document/container.h"

it_doc_ob::it_doc_ob(CContainer& container) : container_(container) {}

bool it_doc_ob::IsDone() { return i_ >= container_.children().size(); }

CDocOb* it_doc_ob::Current() { return IsDone() ? nullptr : container_.children()[i_]; }

it_imbedded_doc_ob_recursive::it_imbedded_doc_ob_recursive(CContainer& container) : root_(container) {
    levels_.push_back(std::make_unique<it_doc_ob>(container));
}

void it_imbedded_doc_ob_recursive::First() {
    levels_.clear();
    levels_.push_back(std::make_unique<it_doc_ob>(root_));
    levels_.back()->First();
    pop_done_levels();
}

void it_imbedded_doc_ob_recursive::Next() {
    if (levels_.empty()) return;
    auto* shown = dynamic_cast<CContainer*>(levels_.back()->Current());
    if (shown && shown->ShowControlsValue() > 0) {
        levels_.push_back(std::make_unique<it_doc_ob>(*shown));
        levels_.back()->First();
    } else {
        levels_.back()->Next();
    }
    pop_done_levels();
}

void it_imbedded_doc_ob_recursive::pop_done_levels() {
    while (!levels_.empty() && levels_.back()->IsDone()) {
        levels_.pop_back();
        if (!levels_.empty()) levels_.back()->Next();
    }
}
