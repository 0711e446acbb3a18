#pragma once
// A growable block of VST MIDI event records in the host's list layout; it
// owns its records.
#include <cstdint>

#include "platform/vst2/vst2_events.h"
#include "platform/vst2/vst2_time_info.h"

class VstEventBlock {
public:
    static constexpr int32_t kGrowth = 10;

    VstEventBlock();
    ~VstEventBlock();
    VstEventBlock(const VstEventBlock&) = delete;
    VstEventBlock& operator=(const VstEventBlock&) = delete;

    // Deletes every record; the count becomes 0.
    void clear();
    // Takes ownership of a record (allocated with new); grows the block by
    // 10 entries when it is full.
    void append(VstMidiEvent* record);
    // clear, then free the block.
    void release();

    // The list to hand to the host (null after release).
    VstEvents* events() { return block_; }
    int32_t count() const { return block_ ? block_->numEvents : 0; }
    int32_t capacity() const { return capacity_; }
    // Record i of the list.
    VstMidiEvent* at(int32_t i) const;

private:
    static VstEvents* allocate_block(int32_t capacity);

    int32_t capacity_ = 0;
    VstEvents* block_ = nullptr;
};
