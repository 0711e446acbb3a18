#pragma once
// Text widths in a skin's font categories, measured by the platform's fonts
// (GDI on Windows): the document model's text measuring for the plug-in.
#include "document/text_measure.h"

class SkinTextMeasure : public TextMeasure {
public:
    std::vector<int32_t> TextWidths(CDocOb* skin_owner, const std::string& font_category,
                                    const std::vector<std::string>& texts) override;
};

SkinTextMeasure& skin_text_measure();
