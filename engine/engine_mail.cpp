#include "engine/engine_mail.h"

#include <algorithm>

#include "engine/ug_base.h"

namespace {
constexpr uint64_t kEmpty = ~uint64_t{0};

uint64_t pack(int32_t code, int32_t value) {
    return static_cast<uint64_t>(static_cast<uint32_t>(code)) << 32 | static_cast<uint32_t>(value);
}
int32_t code_of(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word >> 32)); }
int32_t value_of(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word)); }
}  // namespace

static_assert(std::atomic<uint64_t>::is_always_lock_free, "mail slots are taken without locks");

unit_mailbox::unit_mailbox() {
    for (auto& s : slots) s.store(kEmpty, std::memory_order_relaxed);
}

engine_mail::~engine_mail() = default;

void engine_mail::post(ug_base* unit, int32_t code, int32_t value, bool event) {
    std::lock_guard<std::mutex> lock(writers_);
    if (event) {
        post_to_lane(unit, code, value);
        return;
    }
    unit_mailbox& box = unit->mailbox();
    const uint64_t word = pack(code, value);
    const uint32_t serial = ++serial_;
    // The slot of this kind while it is pending, else an empty one. The
    // audio thread may empty a slot at any moment; a slot it emptied is
    // taken again as an empty one.
    int free_slot = -1;
    for (int i = 0; i < unit_mailbox::kMailSlots; ++i) {
        uint64_t held = box.slots[i].load(std::memory_order_acquire);
        if (held == kEmpty) {
            if (free_slot < 0) free_slot = i;
            continue;
        }
        if (code_of(held) != code) continue;
        box.serials[i].store(serial, std::memory_order_relaxed);
        if (box.slots[i].compare_exchange_strong(held, word, std::memory_order_acq_rel)) {
            free_slot = -2;
            break;
        }
        if (free_slot < 0) free_slot = i;  // taken meanwhile: empty now
    }
    if (free_slot == -1) {
        post_to_lane(unit, code, value);
        return;
    }
    if (free_slot >= 0) {
        box.serials[free_slot].store(serial, std::memory_order_relaxed);
        box.slots[free_slot].store(word, std::memory_order_release);
    }
    if (box.listed.exchange(true, std::memory_order_acq_rel)) return;
    ug_base* head = units_.load(std::memory_order_relaxed);
    do {
        box.next = head;
    } while (!units_.compare_exchange_weak(head, unit, std::memory_order_release, std::memory_order_relaxed));
}

engine_mail::lane_node* engine_mail::new_node() {
    lane_node* n = spare_.load(std::memory_order_acquire);
    // The audio thread only pushes, and only writers (one at a time) pop.
    while (n && !spare_.compare_exchange_weak(n, n->next, std::memory_order_acquire, std::memory_order_acquire)) {
    }
    if (n) return n;
    nodes_.push_back(std::make_unique<lane_node>());
    made_.fetch_add(1, std::memory_order_relaxed);
    return nodes_.back().get();
}

void engine_mail::post_to_lane(ug_base* unit, int32_t code, int32_t value) {
    lane_node* n = new_node();
    n->unit = unit;
    n->code = code;
    n->value = value;
    n->next = lane_.load(std::memory_order_relaxed);
    while (!lane_.compare_exchange_weak(n->next, n, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void engine_mail::take(deliver_fn deliver, void* context) {
    // Newest first as posted: turned round, so the oldest comes first.
    ug_base* units = units_.exchange(nullptr, std::memory_order_acq_rel);
    ug_base* oldest = nullptr;
    while (units) {
        unit_mailbox& box = units->mailbox();
        ug_base* next = box.next;
        box.next = oldest;
        oldest = units;
        units = next;
    }
    for (ug_base* u = oldest; u;) {
        unit_mailbox& box = u->mailbox();
        ug_base* next = box.next;
        // Unlisted before its slots are read: a later post lists it again.
        box.listed.store(false, std::memory_order_seq_cst);
        struct taken {
            uint32_t serial;
            uint64_t word;
        } got[unit_mailbox::kMailSlots];
        int n = 0;
        for (int i = 0; i < unit_mailbox::kMailSlots; ++i) {
            const uint32_t serial = box.serials[i].load(std::memory_order_relaxed);
            const uint64_t word = box.slots[i].exchange(kEmpty, std::memory_order_acq_rel);
            if (word != kEmpty) got[n++] = {serial, word};
        }
        std::sort(got, got + n, [](const taken& a, const taken& b) { return static_cast<int32_t>(a.serial - b.serial) < 0; });
        for (int i = 0; i < n; ++i) deliver(context, u, code_of(got[i].word), value_of(got[i].word));
        u = next;
    }
    lane_node* lane = lane_.exchange(nullptr, std::memory_order_acq_rel);
    lane_node* first = nullptr;
    while (lane) {
        lane_node* next = lane->next;
        lane->next = first;
        first = lane;
        lane = next;
    }
    while (first) {
        lane_node* next = first->next;
        deliver(context, first->unit, first->code, first->value);
        first->next = spare_.load(std::memory_order_relaxed);
        while (!spare_.compare_exchange_weak(first->next, first, std::memory_order_release, std::memory_order_relaxed)) {
        }
        first = next;
    }
}
