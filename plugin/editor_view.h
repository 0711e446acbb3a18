#pragma once
// The view the editor shows in the host's window: for now a plain child
// window of the editor's size (the panel comes later). It can be given a
// document object, a rectangle and a parent window, and be opened, closed
// and asked whether it is open.
#include <cstdint>

class kv_patch_container;

struct kv_view_rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class kv_plain_view {
public:
    // Sizes without a width or height from the document, and the largest.
    static constexpr int32_t kDefaultWidth = 400;
    static constexpr int32_t kDefaultHeight = 300;
    static constexpr int32_t kMaxSize = 4096;

    kv_plain_view() = default;
    ~kv_plain_view();
    kv_plain_view(const kv_plain_view&) = delete;
    kv_plain_view& operator=(const kv_plain_view&) = delete;

    void set_document(kv_patch_container* document) { document_ = document; }
    kv_patch_container* document() const { return document_; }
    // Takes the rectangle with a default for a missing width or height and
    // each side clamped to the largest size.
    void set_rect(const kv_view_rect& rect);
    const kv_view_rect& rect() const { return rect_; }
    void set_parent(void* parent) { parent_ = parent; }
    // Creates the child window inside the parent (none without a parent or
    // off Windows; the view is open all the same).
    void open();
    void close();
    bool is_open() const { return open_; }
    void* window() const { return window_; }

private:
    kv_patch_container* document_ = nullptr;
    kv_view_rect rect_;
    void* parent_ = nullptr;
    void* window_ = nullptr;
    bool open_ = false;
};
