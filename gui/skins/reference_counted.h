#pragma once
// A count of holders kept in the object: each holder adds one when it takes
// the object and releases it when it lets go; the release that brings the
// count to 0 deletes the object. GUI thread only (a plain integer).
#include <utility>

class ReferenceCounted {
public:
    void AddRef() { ++refs_; }
    // Deletes the object when the count falls to 0.
    void Release();
    int RefCount() const { return refs_; }

protected:
    ReferenceCounted() = default;
    virtual ~ReferenceCounted() = default;

private:
    int refs_ = 0;
};

// Holds one reference for its lifetime.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    // Takes a reference of its own.
    explicit RefPtr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    // Takes over a reference the caller already holds.
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_) p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};
