#include "modules/dsp/delay_line.h"

#include <algorithm>
#include <new>

#include "engine/engine_application.h"

std::unique_ptr<delay_line> delay_line::make(int32_t size, engine_application* memory) {
    size = std::max<int32_t>(1, size);
    const auto count = static_cast<size_t>(size);
    std::unique_ptr<float[]> samples =
        memory ? memory->make_samples(count) : std::unique_ptr<float[]>(new (std::nothrow) float[count]());
    if (!samples) return nullptr;
    auto* line = new (std::nothrow) delay_line(std::move(samples), size);
    return std::unique_ptr<delay_line>(line);
}

delay_line_handover::~delay_line_handover() {
    delete offered_.exchange(nullptr);
    free_given_back();
}

void delay_line_handover::offer(std::unique_ptr<delay_line> line) { delete offered_.exchange(line.release()); }

void delay_line_handover::free_given_back() { free_list(given_back_.exchange(nullptr)); }

delay_line* delay_line_handover::take_offer() { return offered_.exchange(nullptr); }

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
