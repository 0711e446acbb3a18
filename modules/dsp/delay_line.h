#pragma once
// The sample lines of "Delay" and "Delay2" and their hand-over to the audio
// thread. A line is made and freed off the audio thread only: the unit
// makes its first line when it opens; for a delay time longer than the
// line a unit has, the GUI thread makes a line of the new size and offers
// it to that engine object; the audio thread takes the offer at the unit's
// next time change and gives its old line back, and the GUI thread frees
// what was given back. A line's size never changes.
#include <atomic>
#include <cstdint>
#include <memory>

class engine_application;

class delay_line {
public:
    // `size` (at least 1) zeroed samples from `memory` (the plain heap when
    // null); null when the memory is not there.
    static std::unique_ptr<delay_line> make(int32_t size, engine_application* memory);
    delay_line(std::unique_ptr<float[]> samples, int32_t size) : size_(size), samples_(std::move(samples)) {}
    delay_line(const delay_line&) = delete;
    delay_line& operator=(const delay_line&) = delete;

    int32_t size() const { return size_; }
    float* samples() { return samples_.get(); }
    const float* samples() const { return samples_.get(); }

private:
    friend class delay_line_handover;
    int32_t size_;
    std::unique_ptr<float[]> samples_;
    delay_line* next_ = nullptr;  // in the list of lines given back
};

// One engine object's hand-over: a slot for the line offered to it and a
// list of the lines it gave back. One GUI thread offers and frees, one
// audio thread takes and gives back; nobody waits.
class delay_line_handover {
public:
    delay_line_handover() = default;
    ~delay_line_handover();
    delay_line_handover(const delay_line_handover&) = delete;
    delay_line_handover& operator=(const delay_line_handover&) = delete;

    // GUI thread: `line` (may be null) replaces the offer; an offer that was
    // not taken is freed.
    void offer(std::unique_ptr<delay_line> line);
    // GUI thread: frees every line given back.
    void free_given_back();

    // Audio thread: the line offered, or null; the caller owns it.
    delay_line* take_offer();
    // Audio thread: a line that is no longer played.
    void give_back(delay_line* line);

    bool has_offer() const { return offered_.load() != nullptr; }
    bool has_given_back() const { return given_back_.load() != nullptr; }

private:
    static void free_list(delay_line* first);

    std::atomic<delay_line*> offered_{nullptr};
    std::atomic<delay_line*> given_back_{nullptr};
};
