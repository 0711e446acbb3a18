#pragma once
// The storage of an input that takes any number of wires (engine pin flag
// PF_INPUT_ARRAY). Summing modules build on it.
#include <cstddef>
#include <cstdint>
#include <vector>

class UPlug;
class connector;

class BaseInputArray {
public:
    virtual void* source_at(int index) = 0;
    virtual void remove_source(connector* c) = 0;
    virtual void add_source(UPlug* from) = 0;
    virtual ~BaseInputArray() = default;

    // Every entry fed by the connector's output takes the state (compared
    // from the last entry to the first).
    void set_state(const connector* c, int32_t state);
    int count() const { return static_cast<int>(states.size()); }

    std::vector<int32_t> states;  // stream state per source, in connection order
};

class USampBlock;
class midi_input;

// One audio source of a summing input.
struct adder_input_info {
    USampBlock* block = nullptr;  // the connected output's block
    float value = 0.0f;           // its value when it last stopped streaming
};

class InputArray_Float : public BaseInputArray {
public:
    void* source_at(int index) override;
    // Removes the entry (from the last) whose block is the connector's
    // output block, with its state.
    void remove_source(connector* c) override;
    // Appends {its block, 0} in ST_STOP.
    void add_source(UPlug* from) override;

    std::vector<adder_input_info> inputs;  // parallel to the states
};

class InputArray_Midi2 : public BaseInputArray {
public:
    InputArray_Midi2();
    ~InputArray_Midi2() override;
    // The reader of entry i.
    void* source_at(int index) override;
    // Removes the reader whose source is the connector's output ring.
    void remove_source(connector* c) override;
    // Appends a reader of its ring. The states are not used.
    void add_source(UPlug* from) override;
    int reader_count() const { return static_cast<int>(readers.size()); }
    midi_input& reader(int i) { return *readers[static_cast<size_t>(i)]; }

    std::vector<midi_input*> readers;  // owned
};
