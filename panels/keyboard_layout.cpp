#include "panels/keyboard_layout.h"

namespace keyboard_layout {

int32_t white_key_width(int32_t width) { return (width > 0 ? width : 0) / 50 + 4; }

bool has_black_key(int32_t j, int32_t width) {
    if (j < 1 || j % 7 == 0 || j % 7 == 3) return false;
    const int32_t k = white_key_width(width);
    return 2 * k / 3 + (j - 1) * k < width;  // drawn only while it starts inside
}

int32_t mouse_to_note(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t k = white_key_width(width);
    if (x < 0) x = 0;
    int32_t c = 2 * (x / k);  // half steps of a 14-position octave
    if (y < height / 2) {
        const int32_t j = (x + k / 2) / k;  // the nearest boundary
        if (has_black_key(j, width)) c = 2 * j - 1;
    }
    const int32_t q = c / 14;
    int32_t r = c % 14;
    if (r > 4) --r;
    if (r > 11) --r;
    const int32_t note = r + 12 * q + kLowestNote;
    return note < 0 ? 0 : note > 127 ? 127 : note;
}

int32_t key_to_note(uint32_t virtual_key) {
    struct key_note {
        char key;
        int8_t note;
    };
    static constexpr key_note kKeys[] = {
        {'Z', 48}, {'S', 49}, {'X', 50}, {'D', 51}, {'C', 52}, {'V', 53}, {'G', 54}, {'B', 55}, {'H', 56},
        {'N', 57}, {'J', 58}, {'M', 59}, {'Q', 60}, {'2', 61}, {'W', 62}, {'3', 63}, {'E', 64}, {'R', 65},
        {'5', 66}, {'T', 67}, {'6', 68}, {'Y', 69}, {'7', 70}, {'U', 71}, {'I', 72}, {'9', 73}, {'O', 74},
        {'0', 75}, {'P', 76},
    };
    for (const key_note& k : kKeys) {
        const auto code = static_cast<uint32_t>(k.key);
        const bool letter = k.key >= 'A' && k.key <= 'Z';
        if (virtual_key == code || (letter && virtual_key == code + 32)) return k.note;
    }
    return -1;
}

int32_t next_white_note(int32_t note) {
    note += 2;
    if (note % 12 == 1 || note % 12 == 6) --note;
    return note;
}

int32_t next_black_note(int32_t note) {
    note += 2;
    if (note % 12 == 0 || note % 12 == 5) ++note;
    return note;
}

}  // namespace keyboard_layout
