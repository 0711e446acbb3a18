#pragma once
// The walk protocol over collections: an iterator is made on the heap by the
// operation that offers the walk and deleted by the caller.
//   it->First(); while (!it->IsDone()) { use it->Current(); it->Next(); }
#include <memory>

class Iterator {
public:
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool IsDone() = 0;
    virtual ~Iterator() = default;
};

// Iterator over items of one type; Current is null when there is none.
template <class T>
class GenericIterator : public Iterator {
public:
    virtual T* Current() = 0;
};

// No items.
template <class T>
class EmptyIterator final : public GenericIterator<T> {
public:
    void First() override {}
    void Next() override {}
    bool IsDone() override { return true; }
    T* Current() override { return nullptr; }
};

// One item, once.
template <class T>
class SingleIterator final : public GenericIterator<T> {
public:
    explicit SingleIterator(T* item) : item_(item) {}
    void First() override { done_ = false; }
    void Next() override { done_ = true; }
    bool IsDone() override { return done_; }
    T* Current() override { return done_ ? nullptr : item_; }

private:
    T* item_;
    bool done_ = false;
};

// Every item of the first iterator, then every item of the second. Owns both.
template <class T>
class DualIterator final : public GenericIterator<T> {
public:
    DualIterator(GenericIterator<T>* first, GenericIterator<T>* second) : a_(first), b_(second) {}

    void First() override {
        in_first_ = true;
        a_->First();
        if (a_->IsDone()) {
            in_first_ = false;
            b_->First();
        }
    }
    void Next() override {
        if (!in_first_) {
            b_->Next();
            return;
        }
        a_->Next();
        if (a_->IsDone()) {
            in_first_ = false;
            b_->First();
        }
    }
    bool IsDone() override { return in_first_ ? false : b_->IsDone(); }
    T* Current() override { return in_first_ ? a_->Current() : b_->Current(); }

private:
    std::unique_ptr<GenericIterator<T>> a_;
    std::unique_ptr<GenericIterator<T>> b_;
    bool in_first_ = false;
};
