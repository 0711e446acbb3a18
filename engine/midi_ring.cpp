#include "engine/midi_ring.h"

#include <algorithm>
#include <cstring>

midi_output::midi_output() { resize(kDefaultSize); }

midi_output::~midi_output() {
    for (midi_input* r : readers_) r->source_ = nullptr;
    delete[] entries_;
}

void midi_output::resize(int32_t n) {
    delete[] entries_;
    size_ = n > 0 ? n : 1;
    entries_ = new MidiEvent[static_cast<size_t>(size_)]();
    write_index_ = 0;
    last_read_index_ = 0;
    for (midi_input* r : readers_) r->read_index_ = 0;
}

bool midi_output::push(const MidiEvent& e) {
    const int32_t next = advance(write_index_);
    for (const midi_input* r : readers_) {
        if (r->read_index_ == next) {
            ++dropped_;
            return false;
        }
    }
    entries_[write_index_] = e;
    write_index_ = next;
    return true;
}

MidiEvent midi_output::peek_at(int32_t read_index) const {
    if (read_index == write_index_ || read_index < 0 || read_index >= size_) return MidiEvent{};
    return entries_[read_index];
}

MidiEvent midi_output::pop_at(int32_t& read_index) {
    if (read_index == write_index_ || read_index < 0 || read_index >= size_) return MidiEvent{};
    const MidiEvent e = entries_[read_index];
    read_index = advance(read_index);
    last_read_index_ = read_index;
    return e;
}

void midi_output::attach(midi_input* r) {
    if (std::find(readers_.begin(), readers_.end(), r) == readers_.end()) readers_.push_back(r);
}

void midi_output::detach(midi_input* r) {
    readers_.erase(std::remove(readers_.begin(), readers_.end(), r), readers_.end());
}

midi_input::midi_input(midi_output* source) { set_source(source); }

midi_input::~midi_input() {
    if (source_) source_->detach(this);
}

void midi_input::set_source(midi_output* source) {
    if (source_ == source) return;
    if (source_) source_->detach(this);
    source_ = source;
    read_index_ = 0;
    if (source_) source_->attach(this);
}

MidiEvent midi_input::peek() const { return source_ ? source_->peek_at(read_index_) : MidiEvent{}; }

MidiEvent midi_input::pop() { return source_ ? source_->pop_at(read_index_) : MidiEvent{}; }
