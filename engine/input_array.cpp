#include "engine/input_array.h"

#include "engine/uplug.h"

void BaseInputArray::set_state(const connector* c, int32_t state) {
    for (int i = count() - 1; i >= 0; --i)
        if (source_at(i) == c->from->storage) states[static_cast<size_t>(i)] = state;
}
