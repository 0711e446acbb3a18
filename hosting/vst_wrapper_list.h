#pragma once
// Every wrapper that holds a loaded plug-in library, in load order, and the
// routing of the plug-in's host calls to its wrapper.
//
// The routing reads only this table, never the plug-in's record: a call
// goes to the first listed wrapper whose record is the calling one, or,
// from a plug-in inside its entry point (no record yet), to the first
// listed wrapper that has none. The table changes on the GUI thread under
// a lock, and never while a wrapper it adds or removes is part of a running
// engine; readers on any thread (the audio thread among them) take no lock.
// Its slots are kept for the life of the process and reused.
#include <atomic>
#include <cstdint>
#include <mutex>

struct AEffect;
class VST_Wrapper;

class VST_Wrapper_List {
public:
    // Slots per block of the table; blocks are added as wrappers need them.
    static constexpr int kBlockSlots = 16;

    VST_Wrapper_List() = default;
    VST_Wrapper_List(const VST_Wrapper_List&) = delete;
    VST_Wrapper_List& operator=(const VST_Wrapper_List&) = delete;

    // Listed without a record (its library's entry point is about to run).
    void append(VST_Wrapper* w);
    // The record that wrapper's entry point returned.
    void set_effect(VST_Wrapper* w, AEffect* effect);
    // Removes that wrapper's first entry (by identity); nothing when it is
    // not listed.
    void remove(VST_Wrapper* w);
    bool contains(const VST_Wrapper* w);
    int count();

    // Lock-free: the first listed wrapper whose record is `effect`; with
    // `or_loading`, when none has it, the first listed one without a record.
    VST_Wrapper* find(const AEffect* effect, bool or_loading) const;
    intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

private:
    // One entry. Writers make the version odd while they change it; a
    // reader that sees it odd or changed reads again.
    struct slot {
        std::atomic<uint32_t> version{0};
        std::atomic<VST_Wrapper*> wrapper{nullptr};
        std::atomic<const AEffect*> effect{nullptr};
        std::atomic<uint64_t> order{0};  // load order
    };
    struct block {
        slot slots[kBlockSlots];
        std::atomic<block*> next{nullptr};
    };
    struct entry {
        VST_Wrapper* wrapper;
        const AEffect* effect;
        uint64_t order;
    };
    static entry read(const slot& s);
    // Under the lock: changes one slot.
    static void write(slot& s, VST_Wrapper* w, const AEffect* effect, uint64_t order);
    // Under the lock: the first listed slot of that wrapper, or null.
    slot* slot_of(const VST_Wrapper* w);

    std::mutex mutex_;  // writers only
    block first_;
    uint64_t next_order_ = 1;
};

// Made at the first call and never destroyed.
VST_Wrapper_List& vst_wrapper_list();
