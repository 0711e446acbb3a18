#pragma once
// Messages from other threads to the units of one running engine, taken by
// the audio thread at the start of each block. Writers never wait and no
// message is lost. A unit keeps the latest value of each kind (code) of
// message it was sent, up to kMailSlots kinds at a time, so however many
// messages come while no block runs, the next block takes one of each kind;
// a unit's kinds arrive in the order of their latest posts. Messages that
// are events (each one counts, such as the panel keyboard's notes), and a
// kind beyond the unit's slots, go to an ordered lane whose nodes the
// writers make as needed and the audio thread hands back for reuse.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ug_base;

// The mailbox a unit carries (written by the posting threads, emptied by
// the audio thread).
struct unit_mailbox {
    static constexpr int kMailSlots = 4;
    // (code, value) of a pending kind, or kEmpty.
    std::atomic<uint64_t> slots[kMailSlots] = {};
    // The post serial of each slot's latest message (orders the kinds).
    std::atomic<uint32_t> serials[kMailSlots] = {};
    // Listed with the engine's units that have mail.
    std::atomic<bool> listed{false};
    ug_base* next = nullptr;

    unit_mailbox();
};

class engine_mail {
public:
    using deliver_fn = void (*)(void* context, ug_base* unit, int32_t code, int32_t value);

    engine_mail() = default;
    ~engine_mail();
    engine_mail(const engine_mail&) = delete;
    engine_mail& operator=(const engine_mail&) = delete;

    // Any thread but the audio thread; writers are serialised.
    void post(ug_base* unit, int32_t code, int32_t value, bool event);
    // Audio thread: every message posted before the call, each handed to
    // `deliver`: the units with kinds first, in the order their mail
    // began, then the ordered lane.
    void take(deliver_fn deliver, void* context);
    bool has_mail() const { return units_.load(std::memory_order_acquire) || lane_.load(std::memory_order_acquire); }
    // Nodes the ordered lane has made (each made once, then reused).
    size_t lane_nodes() const { return made_.load(std::memory_order_relaxed); }

private:
    struct lane_node {
        ug_base* unit = nullptr;
        int32_t code = 0;
        int32_t value = 0;
        lane_node* next = nullptr;
    };
    void post_to_lane(ug_base* unit, int32_t code, int32_t value);
    lane_node* new_node();

    std::mutex writers_;  // writers only; the audio thread never takes it
    uint32_t serial_ = 0;                      // writers
    std::atomic<ug_base*> units_{nullptr};     // units with kinds, newest first
    std::atomic<lane_node*> lane_{nullptr};    // the ordered lane, newest first
    std::atomic<lane_node*> spare_{nullptr};   // handed back by the audio thread
    std::vector<std::unique_ptr<lane_node>> nodes_;  // writers: every node made
    std::atomic<size_t> made_{0};
};
