#include "modules/dsp/real_fft.h"

#include <cmath>
#include <numbers>
#include <utility>

void complex_fft(float* data, size_t n, int sign) {
    const size_t floats = 2 * n;
    // Bit reversal of the complex points.
    for (size_t i = 0, j = 0; i < floats; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        size_t m = n;
        while (m >= 2 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Butterflies over groups of `span` floats.
    for (size_t half = 2; half < floats; half <<= 1) {
        const size_t span = half << 1;
        const double theta = sign * (2.0 * std::numbers::pi / static_cast<double>(half));
        const double s = std::sin(0.5 * theta);
        const double wpr = -2.0 * s * s;  // cos(theta) - 1
        const double wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (size_t m = 0; m < half; m += 2) {
            for (size_t i = m; i < floats; i += span) {
                const size_t j = i + half;
                const float tr = static_cast<float>(wr * data[j] - wi * data[j + 1]);
                const float ti = static_cast<float>(wr * data[j + 1] + wi * data[j]);
                data[j] = data[i] - tr;
                data[j + 1] = data[i + 1] - ti;
                data[i] += tr;
                data[i + 1] += ti;
            }
            const double t = wr;
            wr += wr * wpr - wi * wpi;
            wi += wi * wpr + t * wpi;
        }
    }
}

void real_fft(float* data, size_t n) {
    // The n real points as n/2 complex ones, then the split into the
    // spectrum of the real sequence.
    complex_fft(data, n / 2, 1);
    const double theta = std::numbers::pi / static_cast<double>(n / 2);
    const double s = std::sin(0.5 * theta);
    const double wpr = -2.0 * s * s;
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr, wi = wpi;
    const double c1 = 0.5, c2 = -0.5;
    for (size_t i = 1; i < n / 4; ++i) {
        const size_t i1 = 2 * i, i2 = i1 + 1, i3 = n - i1, i4 = i3 + 1;
        const double h1r = c1 * (data[i1] + data[i3]);
        const double h1i = c1 * (data[i2] - data[i4]);
        const double h2r = -c2 * (data[i2] + data[i4]);
        const double h2i = c2 * (data[i1] - data[i3]);
        data[i1] = static_cast<float>(h1r + wr * h2r - wi * h2i);
        data[i2] = static_cast<float>(h1i + wr * h2i + wi * h2r);
        data[i3] = static_cast<float>(h1r - wr * h2r + wi * h2i);
        data[i4] = static_cast<float>(-h1i + wr * h2i + wi * h2r);
        const double t = wr;
        wr += wr * wpr - wi * wpi;
        wi += wi * wpr + t * wpi;
    }
    const float h1r = data[0];
    data[0] = h1r + data[1];
    data[1] = h1r - data[1];
}
