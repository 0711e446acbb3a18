#include "common/replacing_file.h"

#include "common/file_seam.h"
#include "common/paths.h"

std::string part_file_name(const std::string& target) { return target + ".part"; }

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
    if (!Open(part_file_name(target), modeCreate | modeReadWrite)) {
        // A part file may have been made before the open failed.
        file_seam().Remove(host_path(part_file_name(target)));
        return false;
    }
    target_ = target;
    return true;
}

bool ReplacingFile::Commit() {
    if (target_.empty()) return true;
    const std::string part = host_path(part_file_name(target_));
    const std::string target = host_path(target_);
    target_.clear();
    Close();
    const bool written = !Failed();
    if (written && file_seam().Replace(part, target)) return true;
    file_seam().Remove(part);
    return false;
}

void ReplacingFile::Abandon() {
    if (target_.empty()) return;
    const std::string part = host_path(part_file_name(target_));
    target_.clear();
    Close();
    file_seam().Remove(part);
}
