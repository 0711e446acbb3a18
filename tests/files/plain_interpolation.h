#pragma once
// The plain form of the playback interpolation, for the tests to hold the
// SSE2 routines to: each phase set's sum in double, tap after tap from 0,
// over the float kernel, then the blend and the scale.
#include <cstddef>
#include <cstdint>

#include "engine/lookup_table.h"
#include "engine/sinc_table.h"

namespace plain_test {

struct PlainKernel {
    PlainKernel() { fill_sinc_interpolation_table(table); }

    // One value from the 8 frames around `x` (`stride` samples apart).
    template <class Sample>
    float at(const Sample* x, std::ptrdiff_t stride, uint32_t phase, double scale) const {
        const float* a = table.float_data() + 8 * (phase >> 19);
        const float* b = a + 8;
        const double f = static_cast<double>(phase & 0x7FFFFu);
        double sa = 0.0, sb = 0.0;
        for (int k = 0; k < 8; ++k) {
            const double v = x[(k - 3) * stride];
            sa += v * a[k];
            sb += v * b[k];
        }
        return static_cast<float>((sa * (524288.0 - f) + sb * f) * scale);
    }

    LookupTable table;
};

}  // namespace plain_test
