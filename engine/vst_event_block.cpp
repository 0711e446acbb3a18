/*
 * Builds the event list handed to a VST host: a header followed by pointers to MIDI records.
 * Records come from the preallocated store while it lasts, otherwise from the heap, and clear
 * tells the two apart by address. Growing replaces only the pointer list, so records keep their
 * addresses, but a list obtained earlier from events() is no longer valid.
 */
#include "engine/vst_event_block.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {
// The pointer slots continue past the record's declared two entries.
VstEvent** slots(VstEvents* block) {
    return reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(block) + offsetof(VstEvents, events));
}

// The declared two slots are the minimum: capacity 1 still gets 2, capacity 12 gets 12.
size_t block_bytes(int32_t capacity) {
    const size_t slots = capacity > 2 ? static_cast<size_t>(capacity) : 2;
    return offsetof(VstEvents, events) + slots * sizeof(VstEvent*);
}
}  // namespace

VstEvents* VstEventBlock::allocate_block(int32_t capacity) {
    const size_t bytes = block_bytes(capacity);
    void* raw = ::operator new(bytes);
    // Zeroing makes the count 0 and every slot null, so the new block is a valid empty list.
    std::memset(raw, 0, bytes);
    return static_cast<VstEvents*>(raw);
}

VstEventBlock::VstEventBlock() : capacity_(kGrowth), block_(allocate_block(kGrowth)) {}

VstEventBlock::~VstEventBlock() { release(); }

// Compares addresses as integers, since ordering pointers from unrelated allocations is
// unspecified.
bool VstEventBlock::in_store(const VstMidiEvent* record) const {
    const auto at = reinterpret_cast<uintptr_t>(record);
    const auto first = reinterpret_cast<uintptr_t>(store_.get());
    return store_ && at >= first && at < first + static_cast<uintptr_t>(store_size_) * sizeof(VstMidiEvent);
}

void VstEventBlock::clear() {
    store_used_ = 0;
    if (!block_) return;
    for (int32_t i = 0; i < block_->numEvents; ++i) {
        auto* record = reinterpret_cast<VstMidiEvent*>(slots(block_)[i]);
        // Store records belong to the array and are reused after clear; deleting one singly would
        // corrupt the heap.
        if (!in_store(record)) delete record;
        slots(block_)[i] = nullptr;
    }
    block_->numEvents = 0;
}

void VstEventBlock::reserve(int32_t count) {
    if (!block_) {
        capacity_ = count > kGrowth ? count : kGrowth;
        block_ = allocate_block(capacity_);
        return;
    }
    if (count <= capacity_) return;
    VstEvents* bigger = allocate_block(count);
    bigger->numEvents = block_->numEvents;
    bigger->reserved = block_->reserved;
    // Only the used slots are copied; the rest stay null from the allocation.
    std::memcpy(slots(bigger), slots(block_), static_cast<size_t>(block_->numEvents) * sizeof(VstEvent*));
    ::operator delete(block_);
    block_ = bigger;
    capacity_ = count;
}

void VstEventBlock::append(VstMidiEvent* record) {
    if (!block_) reserve(kGrowth);
    // A full list of 10 grows to 20, then 30.
    if (block_->numEvents == capacity_) reserve(capacity_ + kGrowth);
    slots(block_)[block_->numEvents++] = reinterpret_cast<VstEvent*>(record);
}

VstMidiEvent* VstEventBlock::append_record() {
    VstMidiEvent* record = nullptr;
    // Store records are handed out in order and may hold an earlier event, hence the reset before
    // reuse.
    if (store_used_ < store_size_) {
        record = &store_[static_cast<size_t>(store_used_++)];
        *record = VstMidiEvent{};
    } else {
        record = new VstMidiEvent{};
    }
    append(record);
    return record;
}

void VstEventBlock::reserve_records(int32_t records) {
    // Replacing the store destroys its records, so the list must not point to any. A smaller
    // request keeps the present store.
    if (count() > 0 || records <= store_size_) return;
    store_ = std::make_unique<VstMidiEvent[]>(static_cast<size_t>(records));
    store_size_ = records;
    store_used_ = 0;
    reserve(records);
}

void VstEventBlock::release() {
    // Must come first, as clear finds the heap records through the block. The store survives, and
    // a later append makes a new block.
    clear();
    ::operator delete(block_);
    block_ = nullptr;
    capacity_ = 0;
}

VstMidiEvent* VstEventBlock::at(int32_t i) const {
    return reinterpret_cast<VstMidiEvent*>(slots(block_)[i]);
}
