#include "document/text_measure.h"

#include <atomic>

namespace {
// Installed once by the first instance (or a test), read by all.
std::atomic<TextMeasure*> g_text_measure{nullptr};
}  // namespace

TextMeasure* text_measure() { return g_text_measure.load(); }

void set_text_measure(TextMeasure* measure) { g_text_measure.store(measure); }

std::vector<int32_t> measure_text_widths(CDocOb* skin_owner, const std::string& font_category,
                                         const std::vector<std::string>& texts) {
    std::vector<int32_t> widths;
    if (TextMeasure* m = g_text_measure.load()) widths = m->TextWidths(skin_owner, font_category, texts);
    widths.resize(texts.size(), 0);
    return widths;
}
