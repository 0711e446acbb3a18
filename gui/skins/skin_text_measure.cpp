/*
 * Measures texts with the font that a container's skin gives for a category and returns one width
 * per text, in the same order.
 */
#include "gui/skins/skin_text_measure.h"

#include "document/container.h"
#include "gui/skins/font_cache.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"
#include "platform/fonts.h"

std::vector<int32_t> SkinTextMeasure::TextWidths(CDocOb* skin_owner, const std::string& font_category,
                                                 const std::vector<std::string>& texts) {
    auto* container = dynamic_cast<CContainer*>(skin_owner);
    SkinInfo* skin = container ? container->GetSkin() : nullptr;
    // Reached for a null owner, an owner that is not a container and a container without a skin;
    // FindSkin yields a skin even from an empty set.
    if (!skin) skin = SkinManager::Instance().FindSkin("default");
    FontCache* font = skin->GetFont(font_category);
    std::vector<int32_t> widths;
    widths.reserve(texts.size());
    for (const std::string& t : texts) widths.push_back(font_text_extent(font->handle(), t).cx);
    return widths;
}

SkinTextMeasure& skin_text_measure() {
    static SkinTextMeasure measure;
    return measure;
}
