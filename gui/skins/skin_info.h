#pragma once
// One skin: a named set of images (each with its description) and of font
// categories. Images are looked up by key (the name without its extension
// and the grey flag): first in the skin's image cache (images stored in the
// patch, or loaded before), then as files of the skin's folder, then of the
// folder of the skin "default". A key that failed stays cached empty, so it
// is reported once and never searched for again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/archive/archive.h"

class CAnimBitmap;
class FontCache;
class SkinFontInfo;
class SkinManager;

class SkinInfo : public CObject {
    KV_DECLARE_SERIAL(SkinInfo)
public:
    // A skin read from a document (no name yet, no font file).
    SkinInfo();
    // A skin of a folder: its name is known, so its folder's "global.txt"
    // (or the one of "default") gives its font categories.
    SkinInfo(SkinManager* owner, const std::string& folder_name);
    ~SkinInfo() override;

    // Load only: the name, the images up to a null reference, then the font
    // categories.
    void Serialize(CArchive& ar) override;

    // A new reference to the image, or null (see the class comment). `grey`
    // asks for an 8-bit grey map.
    CAnimBitmap* GetBitmap(const std::string& name, bool grey = false);
    // The first category of exactly that name, else the shared fallback.
    const SkinFontInfo& GetFontInfo(const std::string& category) const;
    FontCache* GetFont(const std::string& category) const;

    const std::string& name() const { return name_; }
    int32_t index() const { return index_; }
    void set_index(int32_t index) { index_ = index; }
    void set_owner(SkinManager* owner) { owner_ = owner; }
    SkinManager* owner() const { return owner_; }
    const std::vector<CAnimBitmap*>& images() const { return cache_; }
    const std::vector<std::unique_ptr<SkinFontInfo>>& font_categories() const { return fonts_; }

private:
    void read_font_file();
    CAnimBitmap* load_from_folders(const std::string& key, bool grey);

    std::string name_;
    int32_t index_ = 0;
    std::vector<CAnimBitmap*> cache_;  // one reference each
    std::vector<std::unique_ptr<SkinFontInfo>> fonts_;
    SkinManager* owner_ = nullptr;
};

// True when a skin name or image key from a patch could reach outside the
// skin folders: it holds "..", ":", or begins with a separator.
bool is_unsafe_skin_name(const std::string& name);
