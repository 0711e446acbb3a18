/*
 * Holds the sources of an input that takes many wires, with new ones added at the end and found
 * again by the address of the output's storage. An audio entry pairs the output's block with a
 * stream state at the same index, so both vectors must change together. A MIDI entry is an owned
 * reader on the output's ring and adds no state, so count() does not cover it.
 */
#include "engine/input_array.h"

#include "engine/engine_error.h"
#include "engine/midi_ring.h"
#include "engine/samp_block.h"
#include "engine/stream_state.h"
#include "engine/uplug.h"

void BaseInputArray::set_state(const connector* c, int32_t state) {
    for (int i = count() - 1; i >= 0; --i)
        if (source_at(i) == c->from->storage) states[static_cast<size_t>(i)] = state;
}

// ---- audio ------------------------------------------------------------------

void* InputArray_Float::source_at(int index) {
    if (index < 0 || index >= static_cast<int>(inputs.size())) throw_engine_invalid_argument("input array index");
    return inputs[static_cast<size_t>(index)].block;
}

void InputArray_Float::add_source(UPlug* from) {
    inputs.push_back({static_cast<USampBlock*>(from->storage), 0.0f});
    states.push_back(ST_STOP);
}

void InputArray_Float::remove_source(connector* c) {
    const void* block = c->from->storage;
    // The test comes before the decrement, so the unsigned index ends at 0. One entry goes per
    // call: an output wired twice keeps its earlier one.
    for (size_t i = inputs.size(); i-- > 0;) {
        if (inputs[i].block != block) continue;
        inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < states.size()) states.erase(states.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// ---- MIDI -------------------------------------------------------------------

InputArray_Midi2::InputArray_Midi2() = default;

InputArray_Midi2::~InputArray_Midi2() {
    for (midi_input* r : readers) delete r;
}

void* InputArray_Midi2::source_at(int index) {
    if (index < 0 || index >= reader_count()) throw_engine_invalid_argument("input array index");
    return readers[static_cast<size_t>(index)];
}

void InputArray_Midi2::add_source(UPlug* from) {
    readers.push_back(new midi_input(static_cast<midi_output*>(from->storage)));
}

void InputArray_Midi2::remove_source(connector* c) {
    const void* ring = c->from->storage;
    for (size_t i = readers.size(); i-- > 0;) {
        if (readers[i]->source() != ring) continue;
        // The vector holds plain pointers, so erasing the entry alone would leak the reader.
        delete readers[i];
        readers.erase(readers.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}
