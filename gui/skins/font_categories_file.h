#pragma once
// "global.txt": the font categories of a skin folder. Each "FONT_CATEGORY"
// line starts a category (lower-cased name, face "Arial", size 12, colour
// 0x7070FF); "font-family", "font-size" and "font-color" lines set the
// current one. Keys before the first category change nothing that is kept.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SkinFontInfo;

// The tokens of one line: quoted tokens lose their quotes, ";" ends the line.
std::vector<std::string> split_font_line(std::string line);

// Applies the text's lines, appending new categories to `out`. `families`
// is asked once, when a "font-family" line needs the installed families.
void parse_font_categories(const std::string& text, const std::function<std::vector<std::string>()>& families,
                           std::vector<std::unique_ptr<SkinFontInfo>>& out);
