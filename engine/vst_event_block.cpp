#include "engine/vst_event_block.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {
// The pointer slots continue past the record's declared two entries.
VstEvent** slots(VstEvents* block) {
    return reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(block) + offsetof(VstEvents, events));
}

size_t block_bytes(int32_t capacity) {
    const size_t slots = capacity > 2 ? static_cast<size_t>(capacity) : 2;
    return offsetof(VstEvents, events) + slots * sizeof(VstEvent*);
}
}  // namespace

VstEvents* VstEventBlock::allocate_block(int32_t capacity) {
    const size_t bytes = block_bytes(capacity);
    void* raw = ::operator new(bytes);
    std::memset(raw, 0, bytes);
    return static_cast<VstEvents*>(raw);
}

VstEventBlock::VstEventBlock() : capacity_(kGrowth), block_(allocate_block(kGrowth)) {}

VstEventBlock::~VstEventBlock() { release(); }

void VstEventBlock::clear() {
    if (!block_) return;
    for (int32_t i = 0; i < block_->numEvents; ++i) {
        delete reinterpret_cast<VstMidiEvent*>(slots(block_)[i]);
        slots(block_)[i] = nullptr;
    }
    block_->numEvents = 0;
}

void VstEventBlock::append(VstMidiEvent* record) {
    if (!block_) {
        capacity_ = kGrowth;
        block_ = allocate_block(capacity_);
    }
    if (block_->numEvents == capacity_) {
        VstEvents* bigger = allocate_block(capacity_ + kGrowth);
        bigger->numEvents = block_->numEvents;
        bigger->reserved = block_->reserved;
        std::memcpy(slots(bigger), slots(block_), static_cast<size_t>(capacity_) * sizeof(VstEvent*));
        ::operator delete(block_);
        block_ = bigger;
        capacity_ += kGrowth;
    }
    slots(block_)[block_->numEvents++] = reinterpret_cast<VstEvent*>(record);
}

void VstEventBlock::release() {
    clear();
    ::operator delete(block_);
    block_ = nullptr;
}

VstMidiEvent* VstEventBlock::at(int32_t i) const {
    return reinterpret_cast<VstMidiEvent*>(slots(block_)[i]);
}
