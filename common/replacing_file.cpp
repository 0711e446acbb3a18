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
        if (!file_seam().CreateNew(host_path(name))) {
            if (file_exists(host_path(name))) continue;
            return {};  // nothing can be made there
        }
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

bool write_unshared_replacing_file(const std::string& target, const void* data, size_t size) {
    ReplacingFile file;
    if (!file.OpenReplacingUnshared(target)) return false;
    if (size > 0 && file.Write(data, size) != size) {
        file.Abandon();
        return false;
    }
    return file.Commit();
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::forget() {
    target_.clear();
    part_.clear();
    take_ = false;
    finish_ = nullptr;
}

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

bool ReplacingFile::OpenReplacingUnshared(const std::string& target) {
    Abandon();
    if (target.empty()) return false;
    for (int n = 1; n <= kMaxTakes; ++n) {
        const std::string part = take_part_name(target, n);
        // Made here, so no other writer has it.
        if (!file_seam().CreateNew(host_path(part))) {
            if (!file_exists(host_path(part))) return false;
            continue;
        }
        if (!Open(part, modeCreate | modeReadWrite)) {
            file_seam().Remove(host_path(part));
            return false;
        }
        target_ = target;
        part_ = part;
        take_ = false;
        return true;
    }
    return false;
}

bool ReplacingFile::OpenTake(const std::string& target, const FinishLeftover& finish,
                             std::vector<std::string>* kept) {
    Abandon();
    if (target.empty()) return false;
    target_ = target;
    finish_ = finish;
    std::string own;
    for (int n = 1; n <= kMaxTakes; ++n) {
        const std::string part = take_part_name(target, n);
        if (!own.empty()) {
            keep_other_leftover(part, kept);
            continue;
        }
        // A kept leftover frees its name: the second try takes it up.
        for (int attempt = 0; attempt < 2 && own.empty(); ++attempt) {
            if (!Open(part, modeCreate | modeNoTruncate | modeReadWrite | shareDenyWrite)) {
                // Held by another take, or nothing can be made here.
                if (file_exists(host_path(part))) break;
                forget();
                return false;
            }
            std::string name;
            const Kept k = GetLength() == 0 ? Kept::emptied : keep_leftover(part, *this, name);
            if (k == Kept::moved && kept) kept->push_back(name);
            if (k == Kept::emptied) own = part;
            if (k == Kept::stuck) break;
        }
    }
    if (own.empty()) {
        forget();
        return false;
    }
    part_ = own;
    take_ = true;
    start_ = file_seam().Stamp(host_path(target));
    return true;
}

void ReplacingFile::keep_other_leftover(const std::string& part, std::vector<std::string>* kept) {
    if (!file_exists(host_path(part))) return;
    CFile other;
    // Held: another take writes it. Empty: one is taking it up.
    if (!other.Open(part, modeReadWrite | shareDenyWrite) || other.GetLength() == 0) return;
    std::string name;
    const Kept k = keep_leftover(part, other, name);
    if (k == Kept::moved && kept) kept->push_back(name);
    if (k != Kept::emptied) return;
    other.Close();
    file_seam().Remove(host_path(part));
}

ReplacingFile::Kept ReplacingFile::keep_leftover(const std::string& part, CFile& file, std::string& kept) {
    file.Seek(0, begin);
    const LeftoverTake state = finish_ ? finish_(file) : LeftoverTake::as_is;
    if (state == LeftoverTake::empty) {
        if (file.SetLength(0) && file.Seek(0, begin)) return Kept::emptied;
        file.Close();
        return Kept::stuck;
    }
    // Moved while held where the system allows it (no other take can take
    // it up meanwhile), else once closed.
    kept = keep_beside(target_, host_path(part));
    file.Close();
    if (kept.empty()) kept = keep_beside(target_, host_path(part));
    return kept.empty() ? Kept::stuck : Kept::moved;
}

bool ReplacingFile::Commit() {
    if (Place()) return true;
    KeepMissed();
    return false;
}

bool ReplacingFile::Place() {
    missed_ = Missed::none;
    kept_take_.clear();
    left_part_.clear();
    if (target_.empty()) return true;
    Close();
    const bool written = !Failed();
    if (!take_) {
        const std::string part = host_path(part_);
        const std::string target = host_path(target_);
        forget();
        if (written && file_seam().Replace(part, target)) return true;
        file_seam().Remove(part);
        return false;
    }
    if (!written) {
        missed_ = Missed::unwritten;
        return false;
    }
    const std::string part = host_path(part_);
    const std::string target = host_path(target_);
    if (file_seam().Stamp(target) != start_) {
        missed_ = Missed::replaced;
    } else {
        // Where there was no file, the take goes there only while there is
        // still none.
        const bool placed = start_.exists ? file_seam().Replace(part, target) : file_seam().MoveNew(part, target);
        if (!placed) missed_ = file_seam().Stamp(target) != start_ ? Missed::replaced : Missed::refused;
    }
    if (missed_ != Missed::none) return false;
    forget();
    return true;
}

void ReplacingFile::KeepMissed() {
    if (!take_ || missed_ == Missed::none) return;
    keep_take(missed_ != Missed::unwritten);
    forget();
}

void ReplacingFile::KeepUnfinished() {
    missed_ = Missed::none;
    kept_take_.clear();
    left_part_.clear();
    if (!take_) {
        Abandon();
        return;
    }
    Close();
    missed_ = Missed::unwritten;
    keep_take(false);
    forget();
}

// The take is closed; a whole one is kept as it is, one that met a failure
// as far as it reached the disk.
void ReplacingFile::keep_take(bool written) {
    const std::string part = part_;
    if (written) {
        kept_take_ = keep_beside(target_, host_path(part));
    } else if (Open(part, modeReadWrite | shareDenyWrite)) {
        const Kept k = GetLength() == 0 ? Kept::emptied : keep_leftover(part, *this, kept_take_);
        if (k == Kept::emptied) {
            // Nothing of it reached the disk.
            Close();
            file_seam().Remove(host_path(part));
            return;
        }
    }
    if (kept_take_.empty() && file_exists(host_path(part))) left_part_ = part;
}

void ReplacingFile::Abandon() {
    if (target_.empty()) return;
    const std::string part = host_path(part_);
    forget();
    Close();
    file_seam().Remove(part);
}
