/*
 * Answers requests for a skin's images and font categories, which come from a patch archive, from
 * files, or from both. GetBitmap searches cache_ first and on a miss calls load_from_folders,
 * which tries the skin's own folder and then "default"; the result is cached whether or not it
 * holds pixels. cache_ keeps one counted reference per entry, and a successful GetBitmap adds
 * another for its caller to release. Folder paths start at the owner's root folder, so the owner
 * has to be set before files are looked up.
 */
#include "gui/skins/skin_info.h"

#include <cstdio>

#include "common/paths.h"
#include "document/load_report.h"
#include "document/message_box.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/skins/font_categories_file.h"
#include "gui/skins/skin_font_info.h"
#include "gui/skins/skin_manager.h"
#include "platform/fonts.h"

KV_IMPLEMENT_SERIAL(SkinInfo, CObject, 1, false)

namespace {

// Text mode turns CR LF into a single newline on Windows. The text is appended to, and a file that
// cannot be opened leaves it untouched.
bool read_text_file(const std::string& path, std::string& text) {
    std::FILE* f = std::fopen(host_path(path).c_str(), "r");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return true;
}

// "knob.png" and "knob.bmp" both give "knob", so one cache entry serves either spelling.
std::string key_of(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

bool is_unsafe_skin_name(const std::string& name) {
    return name.find("..") != std::string::npos || name.find(':') != std::string::npos ||
           (!name.empty() && (name[0] == '\\' || name[0] == '/'));
}

SkinInfo::SkinInfo() = default;

SkinInfo::SkinInfo(SkinManager* owner, const std::string& folder_name) : name_(folder_name), owner_(owner) {
    read_font_file();
}

SkinInfo::~SkinInfo() {
    for (CAnimBitmap* image : cache_) image->Release();
}

void SkinInfo::read_font_file() {
    const std::string root = owner_ ? owner_->root_folder() : std::string();
    std::string text;
    // The second file is tried only when the first cannot be opened; an empty global.txt in the
    // skin's own folder still counts as found.
    if (!read_text_file(root + name_ + "\\global.txt", text) && !read_text_file(root + "default\\global.txt", text))
        return;
    parse_font_categories(text, [] { return installed_font_families(); }, fonts_);
}

void SkinInfo::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    name_ = ar.ReadString();
    for (;;) {
        bool created = false;
        CObject* o = ar.ReadObject(CAnimBitmap::StaticClass(), &created);
        if (!o) break;
        auto* image = static_cast<CAnimBitmap*>(o);
        image->AddRef();
        cache_.push_back(image);
        // A later reference to an image already read comes back with created false, so its damage
        // is reported once.
        if (created && !image->load_problem().empty())
            report_load_problem("The skin image \"" + image->name() + "\" of the skin \"" + name_ +
                                "\" is damaged: " + image->load_problem() + ".");
    }
    const uint32_t n = ar.ReadCount();
    for (uint32_t i = 0; i < n; ++i) {
        bool created = false;
        auto* font = ar.ReadObjectOf<SkinFontInfo>(&created);
        if (!font) continue;
        // A category referred to again is copied: each skin owns its own.
        fonts_.push_back(created ? std::unique_ptr<SkinFontInfo>(font) : std::make_unique<SkinFontInfo>(*font));
    }
}

const SkinFontInfo& SkinInfo::GetFontInfo(const std::string& category) const {
    for (const auto& f : fonts_)
        if (f->category == category) return *f;
    return SkinFontInfo::Fallback();
}

FontCache* SkinInfo::GetFont(const std::string& category) const {
    return SkinManager::For(this).GetFont(GetFontInfo(category));
}

CAnimBitmap* SkinInfo::GetBitmap(const std::string& name, bool grey) {
    const std::string key = key_of(name);
    const int grey_flag = grey ? 1 : 0;
    for (CAnimBitmap* image : cache_) {
        if (image->name() != key || image->grey_flag() != grey_flag) continue;
        if (!image->has_pixels()) return nullptr;
        image->AddRef();
        return image;
    }
    CAnimBitmap* image = nullptr;
    if (is_unsafe_skin_name(key)) {
        show_message_box("The skin image name \"" + key +
                             "\" is refused: image names may not hold \"..\" or \":\" or begin with a separator.",
                         MessageIcon::exclamation);
        // The refused name still gets an empty cache entry, so the message appears only the first
        // time.
        image = new CAnimBitmap(key, grey_flag);
    } else {
        image = load_from_folders(key, grey);
    }
    image->AddRef();  // the cache's reference
    cache_.push_back(image);
    if (!image->has_pixels()) return nullptr;
    image->AddRef();
    return image;
}

CAnimBitmap* SkinInfo::load_from_folders(const std::string& key, bool grey) {
    auto* image = new CAnimBitmap(key, grey ? 1 : 0);
    const std::string root = owner_ ? owner_->root_folder() : std::string();
    std::string skin = name_;
    // At most two rounds. For the skin "blue" and the key "knob" they try blue\knob.png, or
    // knob.bmp when there is no .png, and then the same in default. Load returns true on failure,
    // which is why a false result leaves the loop. The skin name "global" stands for the root
    // folder itself.
    for (;;) {
        const std::string folder = skin == "global" ? root : root + skin + "\\";
        std::string path = folder + key;
        if (path_file_name(path).find('.') == std::string::npos)
            path += file_exists(host_path(path + ".png")) ? ".png" : ".bmp";
        if (!image->Load(path)) break;
        if (skin == "default") {
            show_message_box("Error Loading Image.  Check this file exists: " + path, MessageIcon::none);
            break;
        }
        skin = "default";
    }
    return image;
}
