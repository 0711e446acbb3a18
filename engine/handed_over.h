#pragma once
// An immutable value handed from the GUI thread to the audio thread whole:
// the GUI thread makes a new one whenever what it describes changes and
// publishes it; the audio thread only ever reads the one in force, never the
// document it was made from. Reading takes no lock and allocates nothing.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class handed_over {
public:
    handed_over() = default;
    ~handed_over() { current_.store(nullptr); }
    handed_over(const handed_over&) = delete;
    handed_over& operator=(const handed_over&) = delete;

    // GUI thread (or the building thread): the value replaces the one in
    // force. Values the audio thread may still be reading stay alive until
    // a later hand-over finds no reader.
    void publish(std::unique_ptr<const T> value) {
        const T* now = value.get();
        kept_.push_back(std::move(value));
        // The store comes before the reader test: a reader that starts after
        // a test that found none sees the new value.
        current_.store(now);
        if (readers_.load() != 0) return;
        std::erase_if(kept_, [now](const std::unique_ptr<const T>& t) { return t.get() != now; });
    }

    // Audio thread: calls `read` with the value in force, if any; the value
    // stays alive until `read` returns. True when there was one.
    template <class F>
    bool read(F&& read) const {
        readers_.fetch_add(1);
        const T* t = current_.load();
        if (t) read(*t);
        readers_.fetch_sub(1);
        return t != nullptr;
    }

    bool has_value() const { return current_.load() != nullptr; }
    // GUI thread: values kept alive (the one in force included).
    size_t kept_count() const { return kept_.size(); }

private:
    std::atomic<const T*> current_{nullptr};
    mutable std::atomic<int32_t> readers_{0};
    std::vector<std::unique_ptr<const T>> kept_;
};
