#include "panels/wave_curves.h"

#include <algorithm>

wave_curve_set::wave_curve_set(int programs)
    : programs_(programs > 0 ? programs : 1), slots_(new std::atomic<const wave_curve*>[static_cast<size_t>(programs_)]) {
    for (int i = 0; i < programs_; ++i) slots_[static_cast<size_t>(i)].store(nullptr);
}

void wave_curve_set::publish(int program, const std::string& text, const renderer& render) {
    if (!in_range(program)) return;
    const wave_curve* now = slots_[static_cast<size_t>(program)].load();
    if (now && now->text == text) return;
    const wave_curve* use = nullptr;
    for (const auto& c : curves_)
        if (c->text == text) use = c.get();
    if (!use) {
        auto c = std::make_unique<wave_curve>();
        c->text = text;
        c->serial = next_serial_++;
        render(text, c->entries.data());
        use = c.get();
        curves_.push_back(std::move(c));
    }
    slots_[static_cast<size_t>(program)].store(use);
    free_unused();
}

void wave_curve_set::free_unused() {
    // An audio thread that has read a slot but not finished its copy keeps
    // every curve alive (the store above comes first, so a copy that starts
    // after this test sees the new curve).
    if (readers_.load() != 0) return;
    std::erase_if(curves_, [this](const std::unique_ptr<wave_curve>& c) {
        for (int i = 0; i < programs_; ++i)
            if (slots_[static_cast<size_t>(i)].load() == c.get()) return false;
        return true;
    });
}

bool wave_curve_set::copy(int program, float* table, uint64_t* last_serial) const {
    if (!in_range(program) || !table) return false;
    readers_.fetch_add(1);
    const wave_curve* c = slots_[static_cast<size_t>(program)].load();
    bool copied = false;
    if (c && (!last_serial || *last_serial != c->serial)) {
        std::copy(c->entries.begin(), c->entries.end(), table);
        if (last_serial) *last_serial = c->serial;
        copied = true;
    }
    readers_.fetch_sub(1);
    return copied;
}

const wave_curve* wave_curve_set::curve(int program) const {
    return in_range(program) ? slots_[static_cast<size_t>(program)].load() : nullptr;
}
