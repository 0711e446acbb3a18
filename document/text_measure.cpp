#include "document/text_measure.h"

namespace {
TextMeasure* g_text_measure = nullptr;
}

TextMeasure* text_measure() { return g_text_measure; }

void set_text_measure(TextMeasure* measure) { g_text_measure = measure; }

std::vector<int32_t> measure_text_widths(CDocOb* skin_owner, const std::string& font_category,
                                         const std::vector<std::string>& texts) {
    std::vector<int32_t> widths;
    if (g_text_measure) widths = g_text_measure->TextWidths(skin_owner, font_category, texts);
    widths.resize(texts.size(), 0);
    return widths;
}
