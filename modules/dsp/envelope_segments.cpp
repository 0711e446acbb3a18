#include "modules/dsp/envelope_segments.h"

void envelope_segment_tables::publish(std::vector<envelope_segment> table) {
    if (table.empty() || table.back().kind != envelope_segment::END)
        table.push_back({0.0f, 10.0f, envelope_segment::END});
    // An audio thread that has read the newest table but not yet counted it
    // holds one of the two newest; while one does, nothing is freed.
    if (readers_.load() == 0 && list_.size() > 2) {
        const size_t keep_from = list_.size() - 2;
        size_t kept = 0;
        for (size_t i = 0; i < list_.size(); ++i) {
            if (i < keep_from && list_[i]->use_count.load() == 0) continue;
            list_[kept++] = std::move(list_[i]);
        }
        list_.resize(kept);
    }
    list_.push_back(std::make_unique<ug_env_seg_pointer>(std::move(table)));
    newest_.store(list_.back().get());
}

ug_env_seg_pointer* envelope_segment_tables::acquire_newest() {
    readers_.fetch_add(1);
    ug_env_seg_pointer* t = newest_.load();
    if (t) t->use_count.fetch_add(1);
    readers_.fetch_sub(1);
    return t;
}

void envelope_segment_tables::release(ug_env_seg_pointer* table) {
    if (table) table->use_count.fetch_sub(1);
}
