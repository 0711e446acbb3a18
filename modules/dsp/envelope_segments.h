#pragma once
// The segment tables of "Multistage Env": the document builds a table from
// its drawn points and hands it to every engine object of the module. A
// handed-over table never changes; each engine object holds one counted
// reference to the table it plays. The document (GUI thread) frees a table
// only when no reference is held and it is not one of the two newest; the
// audio thread takes and drops references without locks.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct envelope_segment {
    enum kind_type : int32_t { PLAIN = 0, SUSTAIN = 1, END = 2 };
    float level;   // target, engine units
    float rate;    // level units per second (a magnitude)
    int32_t kind;
};
static_assert(sizeof(envelope_segment) == 12, "12-byte table records");

// One table and its use count.
struct ug_env_seg_pointer {
    explicit ug_env_seg_pointer(std::vector<envelope_segment> t) : segments(std::move(t)) {}
    std::atomic<int32_t> use_count{0};
    const std::vector<envelope_segment> segments;  // ends with an END entry
};

class envelope_segment_tables {
public:
    envelope_segment_tables() = default;
    envelope_segment_tables(const envelope_segment_tables&) = delete;
    envelope_segment_tables& operator=(const envelope_segment_tables&) = delete;

    // GUI thread: frees every older table that no one holds (the two newest
    // stay), then appends the table and makes it the newest. A table
    // without an END entry gets one.
    void publish(std::vector<envelope_segment> table);
    // Audio thread: a counted reference to the newest table, or null.
    ug_env_seg_pointer* acquire_newest();
    static void release(ug_env_seg_pointer* table);

    // GUI thread.
    size_t size() const { return list_.size(); }
    const ug_env_seg_pointer* at(size_t i) const { return list_[i].get(); }
    const ug_env_seg_pointer* newest() const { return newest_.load(); }

private:
    std::vector<std::unique_ptr<ug_env_seg_pointer>> list_;  // newest last
    std::atomic<ug_env_seg_pointer*> newest_{nullptr};
    // Audio threads between reading the newest table and counting it: no
    // table is freed meanwhile.
    std::atomic<int32_t> readers_{0};
};
