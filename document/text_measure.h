#pragma once
// How wide texts are on screen in a skin font. The panel layer installs the
// implementation (a screen device context with the skin's font selected);
// without one every width is 0. Tests install their own.
#include <cstdint>
#include <string>
#include <vector>

class CDocOb;

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The width in pixels of each text, in the font of that category of the
    // skin of `skin_owner` (a container; null: the default skin).
    virtual std::vector<int32_t> TextWidths(CDocOb* skin_owner, const std::string& font_category,
                                            const std::vector<std::string>& texts) = 0;
};

// The installed implementation, or null. Not owned.
TextMeasure* text_measure();
void set_text_measure(TextMeasure* measure);

// One width per text: the installed implementation's, 0 without one.
std::vector<int32_t> measure_text_widths(CDocOb* skin_owner, const std::string& font_category,
                                         const std::vector<std::string>& texts);
