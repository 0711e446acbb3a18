/*
 * Turns the text of a font category file into SkinFontInfo objects. The parser cuts the text at
 * newlines, has split_font_line break each line into tokens, and acts on the first token as the
 * key. A category line appends an object and makes it current; the lines after it change that
 * object until the next category. Lines with an unknown key or a missing value are skipped.
 */
#include "gui/skins/font_categories_file.h"

#include <cctype>
#include <cstdlib>

#include "gui/skins/skin_font_info.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_separator(char c) { return c == ' ' || c == ','; }

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && is_space(s[a])) ++a;
    while (b > a && is_space(s[b - 1])) --b;
    return s.substr(a, b - a);
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::vector<std::string> split_font_line(std::string line) {
    std::vector<std::string> tokens;
    while (!line.empty()) {
        size_t end = 0;
        // A quoted token runs to the matching quote, so spaces and commas inside it survive; an
        // unclosed quote takes the rest of the line.
        if (line[0] == '"' || line[0] == '\'') {
            const size_t close = line.find(line[0], 1);
            end = close == std::string::npos ? line.size() : close + 1;
        }
        while (end < line.size() && !is_separator(line[end])) ++end;
        std::string token = trim(line.substr(0, end));
        // Only a semicolon that begins a token ends the line: "12;x" stays one token.
        if (!token.empty() && token[0] == ';') break;
        // One separator and the white space after it are dropped. In "a,,b" the second comma gives
        // an empty token, which is not kept. Each round removes at least one character, so the
        // loop ends.
        size_t rest = end < line.size() ? end + 1 : end;
        while (rest < line.size() && is_space(line[rest])) ++rest;
        line.erase(0, rest);
        if (!token.empty() && (token[0] == '"' || token[0] == '\'')) {
            token.erase(0, 1);
            if (!token.empty() && (token.back() == '"' || token.back() == '\'')) token.pop_back();
        }
        if (!token.empty()) tokens.push_back(token);
    }
    return tokens;
}

void parse_font_categories(const std::string& text, const std::function<std::vector<std::string>()>& families,
                           std::vector<std::unique_ptr<SkinFontInfo>>& out) {
    SkinFontInfo scratch;
    // Settings before the first category land in the scratch object and vanish with it.
    SkinFontInfo* current = &scratch;
    bool have_families = false;
    std::vector<std::string> installed;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::vector<std::string> t = split_font_line(text.substr(start, end - start));
        start = end + 1;
        if (t.empty()) continue;
        const std::string& key = t[0];
        if (key == "FONT_CATEGORY") {
            if (t.size() < 2) continue;
            std::string name = t[1];
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.push_back(std::make_unique<SkinFontInfo>(name, "Arial", 12, 0x7070FF));
            // The pointer stays valid when the vector grows, because each object is allocated
            // separately.
            current = out.back().get();
        } else if (key == "font-family") {
            if (!have_families) {
                installed = families ? families() : std::vector<std::string>{};
                have_families = true;
            }
            // The first listed family that is installed wins and is stored in the installed
            // spelling; if none matches, the face stays as it was.
            bool found = false;
            for (size_t i = 1; i < t.size() && !found; ++i)
                for (const std::string& f : installed)
                    if (same_ignoring_case(t[i], f)) {
                        current->face = f;
                        found = true;
                        break;
                    }
        } else if (key == "font-size") {
            if (t.size() < 2) continue;
            current->size = static_cast<int32_t>(std::strtol(t[1].c_str(), nullptr, 10));
        } else if (key == "font-color") {
            if (t.size() < 2) continue;
            const std::string& v = t[1];
            // "#7070FF" is read as hexadecimal, a value without the sign as decimal.
            current->colour = v[0] == '#' ? static_cast<int32_t>(std::strtoul(v.c_str() + 1, nullptr, 16))
                                          : static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
        }
    }
}
