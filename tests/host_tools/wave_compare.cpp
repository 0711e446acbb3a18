// Compares two WAVE files sample by sample from a given frame on:
//   wave_compare <a.wav> <b.wav> <first frame> <tolerance>
// Prints the largest difference and where it is; 0 when it is within the
// tolerance and both files have the same channels and length, 1 otherwise.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/testhost/wave_reader.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::printf("usage: wave_compare <a.wav> <b.wav> <first frame> <tolerance>\n");
        return 2;
    }
    WaveChannels a, b;
    int rate_a = 0, rate_b = 0;
    std::string error;
    if (!read_wave_file(argv[1], a, rate_a, error) || !read_wave_file(argv[2], b, rate_b, error)) {
        std::printf("compare: %s\n", error.c_str());
        return 1;
    }
    if (a.size() != b.size() || rate_a != rate_b || a.empty() || a[0].size() != b[0].size()) {
        std::printf("compare: the files differ in channels, rate or length\n");
        return 1;
    }
    const size_t first = static_cast<size_t>(std::strtoul(argv[3], nullptr, 10));
    const double tolerance = std::strtod(argv[4], nullptr);
    double largest = 0.0;
    size_t at_channel = 0, at_frame = 0;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = first; i < a[c].size(); ++i) {
            const double d = std::fabs(static_cast<double>(a[c][i]) - b[c][i]);
            if (!(d <= largest)) {
                largest = std::isnan(d) ? INFINITY : d;
                at_channel = c;
                at_frame = i;
            }
        }
    std::printf("compare: %zu channels, %zu frames, largest difference %.3g at channel %zu frame %zu\n", a.size(),
                a[0].size(), largest, at_channel, at_frame);
    return largest <= tolerance ? 0 : 1;
}
