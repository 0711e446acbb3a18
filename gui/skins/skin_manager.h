#pragma once
// A set of skins: the skins read from patch documents, in the order read
// (the first of a name wins), the font cache, and the folder the skin
// folders lie in (the "skins" folder beside the plug-in library). Each patch
// document keeps its own, so that instances created on several threads read
// their skins side by side and one patch's skin never stands in for
// another's; a document's reads open a SkinManagerScope, through which
// Instance() reaches it. The process's own set serves what belongs to no
// document. Every operation takes the set's lock.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CArchive;
class FontCache;
class SkinFontInfo;
class SkinInfo;

class SkinManager {
public:
    // The installed manager (a test's); else the one of the document being
    // read on this thread (SkinManagerScope); else the process's own.
    static SkinManager& Instance();
    // Tests: another manager for a while; nullptr restores the process's own.
    static void SetInstance(SkinManager* manager);
    // The manager that holds the skin; Instance() for none (or a skin that
    // belongs to no manager).
    static SkinManager& For(const SkinInfo* skin);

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
    int32_t GetSkinCount() const;
    // The skin names in list order joined by ",".
    std::string GetSkinNames() const;

    // The cached font of the category's face and size, made when missing. At
    // most 11 fonts are kept that nobody holds.
    FontCache* GetFont(const SkinFontInfo& category);
    size_t font_count() const;

    std::string root_folder() const;
    // With its trailing separator (or empty).
    void SetRootFolder(const std::string& folder);

private:
    SkinInfo* find_skin_locked(const std::string& name);

    mutable std::recursive_mutex lock_;
    std::vector<std::unique_ptr<SkinInfo>> skins_;
    std::list<std::unique_ptr<FontCache>> fonts_;  // newest first
    std::string root_;
    std::unique_ptr<SkinInfo> folder_default_;
};

// While it lives, SkinManager::Instance() on this thread is `manager`
// (unless a test installed one): a document reads its skins, and its
// containers find theirs, in its own set.
class SkinManagerScope {
public:
    explicit SkinManagerScope(SkinManager* manager);
    ~SkinManagerScope();
    SkinManagerScope(const SkinManagerScope&) = delete;
    SkinManagerScope& operator=(const SkinManagerScope&) = delete;

private:
    SkinManager* previous_;
};
