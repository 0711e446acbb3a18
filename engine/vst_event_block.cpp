#include "engine/vst_event_block.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {
// The pointer slots continue past the record's declared two entries.
vst::Event** slots(vst::Events* block) {
    return reinterpret_cast<vst::Event**>(reinterpret_cast<char*>(block) + offsetof(vst::Events, events));
}

size_t block_bytes(int32_t capacity) {
    const size_t slots = capacity > 2 ? static_cast<size_t>(capacity) : 2;
    return offsetof(vst::Events, events) + slots * sizeof(vst::Event*);
}
}  // namespace

vst::Events* VstEventBlock::allocate_block(int32_t capacity) {
    const size_t bytes = block_bytes(capacity);
    void* raw = ::operator new(bytes);
    std::memset(raw, 0, bytes);
    return static_cast<vst::Events*>(raw);
}

VstEventBlock::VstEventBlock() : capacity_(kGrowth), block_(allocate_block(kGrowth)) {}

VstEventBlock::~VstEventBlock() { release(); }

void VstEventBlock::clear() {
    if (!block_) return;
    for (int32_t i = 0; i < block_->num_events; ++i) {
        delete reinterpret_cast<vst::MidiEvent*>(slots(block_)[i]);
        slots(block_)[i] = nullptr;
    }
    block_->num_events = 0;
}

void VstEventBlock::append(vst::MidiEvent* record) {
    if (!block_) {
        capacity_ = kGrowth;
        block_ = allocate_block(capacity_);
    }
    if (block_->num_events == capacity_) {
        vst::Events* bigger = allocate_block(capacity_ + kGrowth);
        bigger->num_events = block_->num_events;
        bigger->reserved = block_->reserved;
        std::memcpy(slots(bigger), slots(block_), static_cast<size_t>(capacity_) * sizeof(vst::Event*));
        ::operator delete(block_);
        block_ = bigger;
        capacity_ += kGrowth;
    }
    slots(block_)[block_->num_events++] = reinterpret_cast<vst::Event*>(record);
}

void VstEventBlock::release() {
    clear();
    ::operator delete(block_);
    block_ = nullptr;
}

vst::MidiEvent* VstEventBlock::at(int32_t i) const {
    return reinterpret_cast<vst::MidiEvent*>(slots(block_)[i]);
}
