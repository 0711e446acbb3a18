#pragma once
// Iterators over a container's child visuals. Every container's
// CreateChildIterator returns a new one, which the caller deletes. Walking
// from the head visits the front-most child first (hit tests); painting
// walks from the tail.
#include <list>

#include "common/iterator.h"

class CVisualOb;

class it_visual_ob : public GenericIterator<CVisualOb> {
public:
    // Returns the current visual, moves to the next one and unlinks the old
    // position from the container's list.
    virtual CVisualOb* RemoveCurrent() = 0;
    // Positions on the visual; true when found.
    virtual bool Find(CVisualOb* visual) = 0;
    virtual void AddHead(CVisualOb* visual) = 0;
    virtual void AddTail(CVisualOb* visual) = 0;
    // Before the current position, or at the head when there is none.
    virtual void InsertBefore(CVisualOb* visual) = 0;
    virtual void Last() = 0;
    virtual void Prev() = 0;
};

using VisualList = std::list<CVisualOb*>;

// A list of child visuals owned by a container.
class it_visual_ob_list : public it_visual_ob {
public:
    explicit it_visual_ob_list(VisualList& list) : list_(list), at_(list.end()) {}
    void First() override { at_ = list_.begin(); }
    void Next() override {
        if (at_ != list_.end()) ++at_;
    }
    bool IsDone() override { return at_ == list_.end(); }
    CVisualOb* Current() override { return at_ == list_.end() ? nullptr : *at_; }
    CVisualOb* RemoveCurrent() override;
    bool Find(CVisualOb* visual) override;
    void AddHead(CVisualOb* visual) override { list_.push_front(visual); }
    void AddTail(CVisualOb* visual) override { list_.push_back(visual); }
    void InsertBefore(CVisualOb* visual) override;
    void Last() override;
    void Prev() override;

protected:
    VisualList& list_;
    VisualList::iterator at_;
};

// One child-pointer field of a container.
class it_visual_ob_single : public it_visual_ob {
public:
    explicit it_visual_ob_single(CVisualOb*& field) : field_(field) {}
    void First() override { valid_ = true; }
    void Next() override { valid_ = false; }
    bool IsDone() override { return !valid_ || !field_; }
    CVisualOb* Current() override { return IsDone() ? nullptr : field_; }
    CVisualOb* RemoveCurrent() override;
    bool Find(CVisualOb* visual) override;
    void AddHead(CVisualOb* visual) override { field_ = visual; }
    void AddTail(CVisualOb* visual) override { field_ = visual; }
    void InsertBefore(CVisualOb*) override {}
    void Last() override { valid_ = true; }
    void Prev() override { valid_ = false; }

private:
    CVisualOb*& field_;
    bool valid_ = false;
};

// Nothing: always done, adds do nothing.
class it_visual_ob_list_empty : public it_visual_ob {
public:
    void First() override {}
    void Next() override {}
    bool IsDone() override { return true; }
    CVisualOb* Current() override { return nullptr; }
    CVisualOb* RemoveCurrent() override { return nullptr; }
    bool Find(CVisualOb*) override { return false; }
    void AddHead(CVisualOb*) override {}
    void AddTail(CVisualOb*) override {}
    void InsertBefore(CVisualOb*) override {}
    void Last() override {}
    void Prev() override {}
};
