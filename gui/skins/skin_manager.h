#pragma once
// The skins of the process: the skins read from patch documents, in the
// order read (the first of a name wins), the font cache, and the folder the
// skin folders lie in (the "skins" folder beside the plug-in library, set at
// start-up). Made on first use; two plug-in instances in one host share it.
// GUI thread only.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class FontCache;
class SkinFontInfo;
class SkinInfo;

class SkinManager {
public:
    // The installed manager (the process's own unless a test installed one).
    static SkinManager& Instance();
    // Tests: another manager for a while; nullptr restores the process's own.
    static void SetInstance(SkinManager* manager);

    SkinManager();
    ~SkinManager();
    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;

    // Reads the skin block (load only): a count, then that many skin records.
    // A skin whose name another skin has (ignoring case) or whose name could
    // leave the skin folders is dropped; its images live until the archive
    // ends. The kept skins are numbered by their position.
    void Serialize(CArchive& ar);

    // The skin of that name (ignoring case); else the last skin named
    // "default", else the first skin. Without any skin, the skin "default" of
    // the skins folder (never in the list).
    SkinInfo* FindSkin(const std::string& name);
    // The skin at that position; outside the list FindSkin("default").
    SkinInfo* GetSkinByIndex(int32_t index);
    int32_t GetSkinCount() const { return static_cast<int32_t>(skins_.size()); }
    // The skin names in list order joined by ",".
    std::string GetSkinNames() const;

    // The cached font of the category's face and size, made when missing. At
    // most 11 fonts are kept that nobody holds.
    FontCache* GetFont(const SkinFontInfo& category);
    size_t font_count() const { return fonts_.size(); }

    const std::string& root_folder() const { return root_; }
    // With its trailing separator (or empty).
    void SetRootFolder(const std::string& folder) { root_ = folder; }

private:
    std::vector<std::unique_ptr<SkinInfo>> skins_;
    std::list<std::unique_ptr<FontCache>> fonts_;  // newest first
    std::string root_;
    std::unique_ptr<SkinInfo> folder_default_;
};
