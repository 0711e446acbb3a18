#include "common/replacing_file.h"

#include "common/file_seam.h"
#include "common/paths.h"

namespace {
// How many takes of one file may be written at once, and how many kept
// leftovers one file may have beside it.
constexpr int kMaxTakes = 64;
constexpr int kMaxRecovered = 9999;
}  // namespace

std::string part_file_name(const std::string& target) { return target + ".part"; }

std::string take_part_name(const std::string& target, int n) {
    return n <= 1 ? part_file_name(target) : target + "." + std::to_string(n) + ".part";
}

std::string recovered_take_name(const std::string& target, int n) {
    const std::string stem = path_strip_extension(target);
    return stem + " (recovered " + std::to_string(n) + ")" + target.substr(stem.size());
}

namespace {
// Moves a whole ".part" (host path) beside `target` as its first free
// "take (recovered n)" name; that name, or empty when it stays where it is.
std::string keep_beside(const std::string& target, const std::string& part) {
    for (int k = 1; k <= kMaxRecovered; ++k) {
        const std::string name = recovered_take_name(target, k);
        if (!file_seam().CreateNew(host_path(name))) continue;
        if (file_seam().Replace(part, host_path(name))) return name;
        file_seam().Remove(host_path(name));
        return {};
    }
    return {};
}
}  // namespace

bool write_replacing_file(const std::string& target, const void* data, size_t size) {
    ReplacingFile file;
    if (!file.OpenReplacing(target)) return false;
    if (size > 0 && file.Write(data, size) != size) {
        file.Abandon();
        return false;
    }
    return file.Commit();
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::OpenReplacing(const std::string& target) {
    Abandon();
    if (target.empty()) return false;
    const std::string part = part_file_name(target);
    if (!Open(part, modeCreate | modeReadWrite)) {
        // A part file may have been made before the open failed.
        file_seam().Remove(host_path(part));
        return false;
    }
    target_ = target;
    part_ = part;
    take_ = false;
    return true;
}

bool ReplacingFile::OpenTake(const std::string& target, const FinishLeftover& finish,
                             std::vector<std::string>* kept) {
    Abandon();
    if (target.empty()) return false;
    int n = 1;
    for (int tries = 0; n <= kMaxTakes && tries < 2 * kMaxTakes; ++tries) {
        const std::string part = take_part_name(target, n);
        if (!Open(part, modeCreate | modeNoTruncate | modeReadWrite | shareDenyWrite)) {
            // Held by another take, or nothing can be made here.
            if (!file_exists(host_path(part))) return false;
            ++n;
            continue;
        }
        if (GetLength() > 0) {
            std::string name;
            const Leftover left = keep_leftover(target, part, finish, name);
            if (left == Leftover::kept && kept) kept->push_back(name);
            // A kept leftover frees its name for this take.
            if (left == Leftover::stuck) ++n;
            if (left != Leftover::emptied) continue;
        }
        target_ = target;
        part_ = part;
        take_ = true;
        return true;
    }
    return false;
}

ReplacingFile::Leftover ReplacingFile::keep_leftover(const std::string& target, const std::string& part,
                                                     const FinishLeftover& finish, std::string& kept) {
    Seek(0, begin);
    if (!finish || !finish(*this)) {
        // Nothing in it to keep: it holds the new take.
        if (SetLength(0) && Seek(0, begin)) return Leftover::emptied;
        Close();
        return Leftover::stuck;
    }
    // Moved while held where the system allows it (no other take can take
    // it up meanwhile), else once closed.
    kept = keep_beside(target, host_path(part));
    Close();
    if (kept.empty()) kept = keep_beside(target, host_path(part));
    return kept.empty() ? Leftover::stuck : Leftover::kept;
}

bool ReplacingFile::Commit() {
    kept_take_.clear();
    if (target_.empty()) return true;
    const std::string part = host_path(part_);
    const std::string target = target_;
    const bool take = take_;
    target_.clear();
    part_.clear();
    take_ = false;
    Close();
    const bool written = !Failed();
    if (written && file_seam().Replace(part, host_path(target))) return true;
    if (written && take) kept_take_ = keep_beside(target, part);
    if (kept_take_.empty()) file_seam().Remove(part);
    return false;
}

void ReplacingFile::Abandon() {
    if (target_.empty()) return;
    const std::string part = host_path(part_);
    target_.clear();
    part_.clear();
    take_ = false;
    Close();
    file_seam().Remove(part);
}
