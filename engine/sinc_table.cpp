#include "engine/sinc_table.h"

#include <cmath>

#include "common/conversions.h"
#include "engine/lookup_table.h"

void fill_sinc_interpolation_table(LookupTable& t) {
    constexpr double pi = 3.14159265358979323846;
    t.allocate(320);
    for (int p = 0; p < 32; ++p) {
        for (int j = 0; j < 8; ++j) {
            const int n = p + 96 - 32 * j;
            float v = 1.0f;
            if (n != 0) {
                const double x = n / 32.0;
                const double w = std::cos(n * pi / 256.0);
                v = static_cast<float>(w * w * std::sin(x * pi) / (x * pi));
            }
            t.set_value(8 * p + j, v);
        }
    }
    t.set_value(256, 0.0f);
    for (int j = 0; j < 8; ++j) t.set_value(257 + j, t.get_value(j));
    for (int q = 0; q <= 32; ++q) {
        float sum = 0.0f;
        for (int j = 0; j < 8; ++j) sum += t.get_value(8 * q + j);
        const float scale = 1.0f / sum;
        for (int j = 0; j < 8; ++j) {
            float v = t.get_value(8 * q + j) * scale;
            if (is_denormal(v)) v = 0.0f;
            t.float_data()[8 * q + j] = v;
        }
    }
    for (int i = 265; i < 320; ++i) t.float_data()[i] = 0.0f;
    t.set_filled(true);
}

const sinc_pair_table& sinc_interpolation_pairs() {
    static const sinc_pair_table pairs = [] {
        LookupTable kernel;
        fill_sinc_interpolation_table(kernel);
        const float* t = kernel.float_data();
        sinc_pair_table p{};
        for (int s = 0; s < 32; ++s) {
            for (int k = 0; k < 8; ++k) {
                for (int j = 0; j < 2; ++j) {
                    const double v = t[8 * (s + j) + k];
                    p.pair[s][k][j] = v;
                    p.twin[s][k][j][0] = p.twin[s][k][j][1] = v;
                }
            }
        }
        return p;
    }();
    return pairs;
}
