#pragma once
// Walks over the document objects of a container: its children in list
// order, or depth first into the children of every child container that
// shows its controls ("Show Controls" above 0).
#include <memory>
#include <vector>

#include "common/iterator.h"

class CContainer;
class CDocOb;

class it_doc_ob final : public GenericIterator<CDocOb> {
public:
    explicit it_doc_ob(CContainer& container);
    void First() override { i_ = 0; }
    void Next() override {
        if (!IsDone()) ++i_;
    }
    bool IsDone() override;
    CDocOb* Current() override;

private:
    CContainer& container_;
    size_t i_ = 0;
};

// Each child, and directly after a shown child container, that container's
// objects (recursively); then the next sibling.
class it_imbedded_doc_ob_recursive final : public GenericIterator<CDocOb> {
public:
    explicit it_imbedded_doc_ob_recursive(CContainer& container);
    void First() override;
    void Next() override;
    bool IsDone() override { return levels_.empty(); }
    CDocOb* Current() override { return levels_.empty() ? nullptr : levels_.back()->Current(); }

private:
    // Drops the levels that are done, moving on in the one below each.
    void pop_done_levels();

    CContainer& root_;
    std::vector<std::unique_ptr<it_doc_ob>> levels_;  // the top level last
};
