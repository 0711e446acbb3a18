#pragma once
// The storage of an input that takes any number of wires (engine pin flag
// PF_INPUT_ARRAY). Summing modules build on it.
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
