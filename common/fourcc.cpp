#include "common/fourcc.h"

int32_t text_to_fourcc(const std::string& text) {
    const std::string padded = text + "    ";
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
        // Each character counts as a signed byte, combined in 32-bit arithmetic.
        const int32_t c = static_cast<signed char>(padded[static_cast<size_t>(i)]);
        code = code * 256u + static_cast<uint32_t>(c);
    }
    return static_cast<int32_t>(code);
}
