#pragma once
// The storage of MIDI pins: a ring of events per output that any number of
// inputs read, each with its own read index.
#include <cstdint>
#include <vector>

#include "engine/midi_event.h"

class midi_input;

class midi_output {
public:
    static constexpr int32_t kDefaultSize = 400;

    midi_output();
    ~midi_output();
    midi_output(const midi_output&) = delete;
    midi_output& operator=(const midi_output&) = delete;

    // Stores the event and advances the write index, unless the ring is full
    // for its slowest reader: then the event is dropped and counted.
    // Returns false when it was dropped.
    bool push(const MidiEvent& e);
    // Frees and allocates `n` zeroed entries; indexes restart at 0.
    void resize(int32_t n);
    // Reading with an index held by the caller (such readers do not hold
    // back the writer).
    MidiEvent peek_at(int32_t read_index) const;
    MidiEvent pop_at(int32_t& read_index);
    bool is_empty_at(int32_t read_index) const { return read_index == write_index_; }

    int32_t size() const { return size_; }
    int32_t write_index() const { return write_index_; }
    int32_t last_read_index() const { return last_read_index_; }
    uint32_t dropped_count() const { return dropped_; }
    int reader_count() const { return static_cast<int>(readers_.size()); }

private:
    friend class midi_input;
    void attach(midi_input* r);
    void detach(midi_input* r);
    int32_t advance(int32_t index) const { return index + 1 < size_ ? index + 1 : 0; }

    int32_t last_read_index_ = 0;
    int32_t write_index_ = 0;
    int32_t size_ = 0;
    MidiEvent* entries_ = nullptr;
    uint32_t dropped_ = 0;
    std::vector<midi_input*> readers_;  // registered at connection time
};

class midi_input {
public:
    explicit midi_input(midi_output* source = nullptr);
    ~midi_input();
    midi_input(const midi_input&) = delete;
    midi_input& operator=(const midi_input&) = delete;

    // Connects to a ring (or none); the read index starts at 0.
    void set_source(midi_output* source);
    midi_output* source() const { return source_; }
    int32_t read_index() const { return read_index_; }

    bool is_empty() const { return !source_ || read_index_ == source_->write_index_; }
    // The event at the read index; an all-zero event when empty.
    MidiEvent peek() const;
    // As peek, then advances (an empty reader stays where it is).
    MidiEvent pop();

private:
    friend class midi_output;
    midi_output* source_ = nullptr;
    int32_t read_index_ = 0;
};
