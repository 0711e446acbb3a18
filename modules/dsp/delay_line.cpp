#include "modules/dsp/delay_line.h"

#include <algorithm>
#include <new>

delay_line::delay_line(int32_t size) : size_(std::max<int32_t>(1, size)), samples_(new float[static_cast<size_t>(size_)]()) {}

std::unique_ptr<delay_line> delay_line::try_make(int32_t size) {
    try {
        return std::make_unique<delay_line>(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

delay_line_handover::~delay_line_handover() {
    delete offered_.exchange(nullptr);
    free_given_back();
}

void delay_line_handover::offer(std::unique_ptr<delay_line> line) { delete offered_.exchange(line.release()); }

void delay_line_handover::free_given_back() { free_list(given_back_.exchange(nullptr)); }

delay_line* delay_line_handover::take_offer() { return offered_.exchange(nullptr); }

void delay_line_handover::put_back(delay_line* line) {
    delay_line* empty = nullptr;
    if (line && !offered_.compare_exchange_strong(empty, line)) give_back(line);
}

void delay_line_handover::give_back(delay_line* line) {
    if (!line) return;
    // Only the GUI thread takes from the list, and always all of it.
    line->next_ = given_back_.load();
    while (!given_back_.compare_exchange_weak(line->next_, line)) {
    }
}

void delay_line_handover::free_list(delay_line* first) {
    while (first) {
        delay_line* next = first->next_;
        delete first;
        first = next;
    }
}
