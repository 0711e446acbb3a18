/*
 * Chooses which set of skins a thread works with, reads skins into that set and hands out skins
 * and fonts from it. Instance() looks at the installed manager, then at the one a SkinManagerScope
 * put on this thread, then at a process-wide one. Building the folder skin under the lock calls
 * back into root_folder(), so the mutex must be recursive. Skins are only ever appended and sit
 * behind unique_ptr, so a SkinInfo pointer stays valid as long as its manager, while a font that
 * nobody holds can be evicted by a later GetFont.
 */
#include "gui/skins/skin_manager.h"

#include <atomic>
#include <cctype>

#include "document/archive/archive.h"
#include "document/load_report.h"
#include "gui/skins/font_cache.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_info.h"

namespace {

// Shared by all threads, hence atomic; the per-thread pointer below needs no such care.
std::atomic<SkinManager*> g_installed{nullptr};
// The manager of the document being read on this thread.
thread_local SkinManager* t_current = nullptr;

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The casts keep bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

SkinManager& SkinManager::Instance() {
    if (SkinManager* installed = g_installed.load()) return *installed;
    if (t_current) return *t_current;
    static SkinManager process_manager;
    return process_manager;
}

void SkinManager::SetInstance(SkinManager* manager) { g_installed.store(manager); }

SkinManager& SkinManager::For(const SkinInfo* skin) {
    SkinManager* owner = skin ? skin->owner() : nullptr;
    return owner ? *owner : Instance();
}

SkinManagerScope::SkinManagerScope(SkinManager* manager) : previous_(t_current) { t_current = manager; }

// Scopes may nest; they have to end on the thread that opened them, innermost first.
SkinManagerScope::~SkinManagerScope() { t_current = previous_; }

SkinManager::SkinManager() = default;

SkinManager::~SkinManager() = default;

void SkinManager::Serialize(CArchive& ar) {
    if (ar.IsStoring()) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const int32_t n = ar.ReadInt();
    for (int32_t i = 0; i < n; ++i) {
        auto skin = std::make_unique<SkinInfo>();
        skin->set_owner(this);
        skin->Serialize(ar);
        bool keep = true;
        if (is_unsafe_skin_name(skin->name())) {
            report_load_problem("The skin \"" + skin->name() +
                                "\" is refused: skin names may not hold \"..\" or \":\" or begin with a separator.");
            keep = false;
        }
        for (const auto& held : skins_)
            if (keep && same_ignoring_case(held->name(), skin->name())) keep = false;
        if (!keep) {
            // Later records may refer to images first read within the dropped skin, so destroying
            // it now would leave those references dangling.
            ar.KeepUntilEnd(std::move(skin));
            continue;
        }
        skin->set_index(static_cast<int32_t>(skins_.size()));
        skins_.push_back(std::move(skin));
    }
}

SkinInfo* SkinManager::FindSkin(const std::string& name) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return find_skin_locked(name);
}

SkinInfo* SkinManager::find_skin_locked(const std::string& name) {
    for (const auto& s : skins_)
        if (same_ignoring_case(s->name(), name)) return s.get();
    SkinInfo* fallback = nullptr;
    for (const auto& s : skins_)
        if (same_ignoring_case(s->name(), "default")) fallback = s.get();
    if (fallback) return fallback;
    if (!skins_.empty()) return skins_.front().get();
    // Built on first need. Its constructor reads the font file under the root folder of that
    // moment, so SetRootFolder has to come earlier.
    if (!folder_default_) folder_default_ = std::make_unique<SkinInfo>(this, "default");
    return folder_default_.get();
}

SkinInfo* SkinManager::GetSkinByIndex(int32_t index) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (index >= 0 && static_cast<size_t>(index) < skins_.size()) return skins_[static_cast<size_t>(index)].get();
    return find_skin_locked("default");
}

int32_t SkinManager::GetSkinCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return static_cast<int32_t>(skins_.size());
}

std::string SkinManager::GetSkinNames() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    std::string s;
    for (size_t i = 0; i < skins_.size(); ++i) {
        if (i) s += ",";
        s += skins_[i]->name();
    }
    return s;
}

size_t SkinManager::font_count() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return fonts_.size();
}

std::string SkinManager::root_folder() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return root_;
}

void SkinManager::SetRootFolder(const std::string& folder) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    root_ = folder;
}

FontCache* SkinManager::GetFont(const SkinFontInfo& category) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (const auto& f : fonts_)
        if (f->face() == category.face && f->size() == category.size) return f.get();
    // With 11 fonts cached, the oldest one not held is dropped before the new one goes in, so the
    // count stays at 11; when all are held the list grows to 12. Age is counted from creation,
    // since a cache hit does not move a font forward.
    if (fonts_.size() > 10) {
        for (auto it = fonts_.end(); it != fonts_.begin();) {
            --it;
            if (!(*it)->held()) {
                fonts_.erase(it);
                break;
            }
        }
    }
    fonts_.push_front(std::make_unique<FontCache>(category.face, category.size));
    return fonts_.front().get();
}
