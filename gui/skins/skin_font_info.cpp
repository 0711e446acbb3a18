/*
 * Reads one font category from an archive and finds its font through SkinManager::Instance(), so
 * the font cache used depends on the manager installed or, failing that, on the document being
 * read on the calling thread.
 */
#include "gui/skins/skin_font_info.h"

#include "gui/skins/font_cache.h"
#include "gui/skins/skin_manager.h"

KV_IMPLEMENT_SERIAL(SkinFontInfo, CObject, 1, false)

void SkinFontInfo::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    category = ar.ReadString();
    face = ar.ReadString();
    size = ar.ReadInt();
    colour = ar.ReadInt();
}

FontCache* SkinFontInfo::GetFont() const { return SkinManager::Instance().GetFont(*this); }

KvSize SkinFontInfo::GetAverageCharSize() const { return GetFont()->average_char_size(); }

const SkinFontInfo& SkinFontInfo::Fallback() {
    static const SkinFontInfo fallback("", "System", 12, 0xFFFFFF);
    return fallback;
}
