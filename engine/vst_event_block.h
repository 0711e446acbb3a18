#pragma once
// A growable block of VST MIDI event records in the host's list layout; it
// owns its records. Records can come from a store of the block's own
// (append_record), made on the GUI thread, so that filling the block on the
// audio thread allocates nothing while the store and the list have room.
#include <cstdint>
#include <memory>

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
    // Appends a zeroed record of the store (one made with new when the
    // store is used up) and gives it to the caller to fill.
    VstMidiEvent* append_record();
    // Room for `count` event pointers (the list is made again, the
    // pointers kept).
    void reserve(int32_t count);
    // GUI thread: a store of `count` records, and room for as many
    // pointers. Only while the block is empty.
    void reserve_records(int32_t records);
    int32_t record_room() const { return store_size_; }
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
    bool in_store(const VstMidiEvent* record) const;

    int32_t capacity_ = 0;
    VstEvents* block_ = nullptr;
    std::unique_ptr<VstMidiEvent[]> store_;
    int32_t store_size_ = 0;
    int32_t store_used_ = 0;
};
