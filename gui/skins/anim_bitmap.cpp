/*
 * Builds an animated bitmap's description from an archive or from a text beside the picture, and
 * fits it to the picture. Load reads the .txt that shares the picture's name;
 * parse_anim_description cuts it into lines, splits each into a key and values, and stores what it
 * recognises, a later line overriding an earlier one. Serialize reads stored fields in a fixed
 * order instead. Once there is a picture, both finish in fit_description, which pulls the frame,
 * last frame and handle rectangle into its bounds.
 */
#include "gui/skins/anim_bitmap.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/paths.h"

KV_IMPLEMENT_SERIAL(CAnimBitmap, CSkinBitmap, 1, false)

namespace {

bool is_separator(char c) { return c == ' ' || c == ','; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Takes tokens off the front, dropping one separator and the blanks after it each time:
// "frame_size 32, 48" gives frame_size, 32 and 48. A remainder that starts with a separator is
// kept whole, so "a,,b" gives a and ",b".
std::vector<std::string> split_description_line(std::string line) {
    std::vector<std::string> tokens;
    while (!line.empty()) {
        size_t at = 0;
        while (at < line.size() && !is_separator(line[at])) ++at;
        if (at == line.size() || at == 0) {
            tokens.push_back(line);
            break;
        }
        std::string token = line.substr(0, at);
        size_t rest = at + 1;
        while (rest < line.size() && is_blank(line[rest])) ++rest;
        line.erase(0, rest);
        if (token[0] == ';') break;
        tokens.push_back(token);
    }
    return tokens;
}

// Text that does not start with a number gives 0.
int32_t number(const std::string& token) { return static_cast<int32_t>(std::strtol(token.c_str(), nullptr, 10)); }

// A line with too few values, or with an unknown key, leaves the description as it was.
void apply_description_line(const std::vector<std::string>& t, AnimDescription& d) {
    if (t.empty()) return;
    const std::string& key = t[0];
    const size_t values = t.size() - 1;
    if (key == "type") {
        if (values < 1) return;
        const std::string& v = t[1];
        if (v == "slider") d.type = ABT_SLIDER;
        else if (v == "knob" || v == "animated") d.type = ABT_KNOB;
        else if (v == "button") d.type = ABT_BUTTON;
        else if (v == "bargraph") d.type = ABT_BARGRAPH;
    } else if (key == "frame_size") {
        if (values < 2) return;
        const int32_t w = number(t[1]), h = number(t[2]);
        if (w <= 0 || h <= 0) return;  // refused: no frame count can follow from it
        d.frame = {w, h};
        d.frame_size_given = true;
    } else if (key == "handle_rect") {
        if (values < 3) return;
        d.handle.left = number(t[1]);
        d.handle.top = number(t[2]);
        d.handle.right = number(t[3]);
        if (values >= 4) d.handle.bottom = number(t[4]);
    } else if (key == "handle_range" || key == "segment") {
        if (values < 1) return;
        d.range_start = number(t[1]);
        if (values >= 2) d.range_end = number(t[2]);
    } else if (key == "orientation" || key == "tiled" || key == "mouse_response") {
        if (values < 1 || t[1].empty()) return;
        // Only the first letter counts, in either case, and the three keys share response: "tiled
        // false" and a value starting with h both give 1.
        switch (std::tolower(static_cast<unsigned char>(t[1][0]))) {
            case 'f': d.response = 1; break;
            case 't': d.response = 0; break;
            case 'h': d.response = 1; break;
            case 'c': d.response = 2; break;
            case 's': d.response = 4; break;
            case 'r': d.response = 3; break;
            default: break;
        }
    } else if (key == "line_end_length" || key == "segment_count") {
        if (values < 1) return;
        d.segment_count = number(t[1]);
    } else if (key == "transparent_pixel") {
        if (values < 2) return;
        d.transparent_point = {number(t[1]), number(t[2])};
    }
}

}  // namespace

void parse_anim_description(const std::string& text, AnimDescription& d) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        apply_description_line(split_description_line(line), d);
        if (end == text.size()) break;
        start = end + 1;
    }
}

CAnimBitmap::CAnimBitmap(const std::string& name, int grey) : CSkinBitmap(name, grey) {}

void CAnimBitmap::Serialize(CArchive& ar) {
    CSkinBitmap::Serialize(ar);
    // The reads must keep this order, as each takes the next value from the archive.
    d_.segment_count = ar.ReadInt();
    d_.response = ar.ReadInt();
    d_.range_end = ar.ReadInt();
    d_.range_start = ar.ReadInt();
    d_.handle = ar.ReadRect();
    d_.frame.cx = ar.ReadInt();
    d_.frame.cy = ar.ReadInt();
    d_.last_frame = ar.ReadInt();
    d_.type = ar.ReadInt();
    if (!has_pixels()) return;
    const std::string refused = fit_description(true);
    if (!refused.empty() && load_problem().empty()) set_load_problem(refused);
}

std::string CAnimBitmap::fit_description(bool stored) {
    std::string refused;
    const int32_t w = width(), h = height();
    if (d_.frame.cx <= 0 || d_.frame.cy <= 0) {
        refused = "its frame size is not positive";
        d_.frame = {w, h};
        d_.last_frame = 0;
    }
    d_.frame.cx = std::min(d_.frame.cx, w);
    d_.frame.cy = std::min(d_.frame.cy, h);
    // Frames are stacked downwards and counted from 0: a height of 200 with 48-pixel frames gives
    // 200 / 48 - 1 = 3, the remainder unused.
    const int32_t most = d_.frame.cy > 0 ? h / d_.frame.cy - 1 : 0;
    if (d_.last_frame > most) {
        if (stored && refused.empty()) refused = "its last frame lies beyond its picture";
        d_.last_frame = most;
    }
    if (d_.last_frame < 0 && stored) d_.last_frame = 0;
    // Left and top are fixed first because they bound right and bottom: in a width of 100, left
    // 120 and right 50 both become 100, so the rectangle may end up empty but not inverted.
    d_.handle.left = std::clamp(d_.handle.left, 0, w);
    d_.handle.right = std::clamp(d_.handle.right, d_.handle.left, w);
    d_.handle.top = std::clamp(d_.handle.top, 0, h);
    d_.handle.bottom = std::clamp(d_.handle.bottom, d_.handle.top, h);
    return refused;
}

bool CAnimBitmap::Load(const std::string& path) {
    // Reset before parsing, so a point or frame size from an earlier load does not pass for one in
    // this text.
    d_.transparent_point = {-1, -1};
    d_.frame_size_given = false;
    if (std::FILE* f = std::fopen(host_path(path_strip_extension(path) + ".txt").c_str(), "r")) {
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
        parse_anim_description(text, d_);
    }
    // The text is read first because the transparent point is an argument here. A true result ends
    // Load before the frames are worked out.
    if (LoadFile(path, d_.transparent_point.x, d_.transparent_point.y)) return true;
    if (d_.frame_size_given) {
        d_.frame = {std::min(d_.frame.cx, width()), std::min(d_.frame.cy, height())};
        d_.last_frame = height() / d_.frame.cy - 1;
    } else {
        d_.frame = {width(), height()};
        d_.last_frame = 0;
    }
    fit_description(false);
    return false;
}
