#pragma once
// In-place radix-2 Fourier transforms of interleaved data: bit reversal,
// then Danielson-Lanczos butterflies whose twiddle factors advance by a
// recurrence computed in double precision. Sign +1 is the transform with
// the positive exponent. No scaling.
#include <cstddef>

// n complex points (2n floats: real, imaginary, ...); n a power of two.
void complex_fft(float* data, size_t n, int sign);
// The forward transform of n real points (n a power of two, at least 4):
// data[0] = X(0), data[1] = X(n/2) (both real), then data[2k], data[2k+1]
// = real and imaginary part of X(k) for k = 1 to n/2 - 1.
void real_fft(float* data, size_t n);
