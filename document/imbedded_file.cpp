#include "document/imbedded_file.h"

#include <cctype>
#include <cstdio>
#include <chrono>
#include <system_error>
#include <thread>

#include "common/file_contents.h"
#include "common/paths.h"
#include "common/replacing_file.h"

KV_IMPLEMENT_SERIAL(imbedded_file, CObject, 1, false)

void imbedded_file::Serialize(CArchive& ar) {
    name_ = ar.ReadString();
    const int32_t size = ar.ReadInt();
    if (size < 0) throw_archive_error(CArchiveException::generic, "negative embedded file size");
    ar.RequireBytes(static_cast<uint64_t>(size));
    bytes_.resize(static_cast<size_t>(size));
    if (size) ar.ReadRaw(bytes_.data(), bytes_.size());
    size_ = size;
}

void imbedded_file::assign(std::string name, std::vector<uint8_t> bytes) {
    name_ = std::move(name);
    bytes_ = std::move(bytes);
    size_ = static_cast<int32_t>(bytes_.size());
}

bool is_safe_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == ':' || is_path_separator(c) || static_cast<unsigned char>(c) < 32) return false;
    // Device names count with any extension and trailing blanks or dots.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : kDevices)
        if (base == d) return false;
    if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
        base[3] >= '0' && base[3] <= '9')
        return false;
    return true;
}

std::string imbedded_file::extract_to(const std::string& folder, file_time time) const {
    const std::string leaf = path_file_name(name_);
    if (!is_safe_file_name(leaf)) return {};
    const std::string path = folder + leaf;
    std::error_code ec;
    file_time existing = file_time::min();
    if (std::filesystem::exists(path, ec)) {
        existing = std::filesystem::last_write_time(path, ec);
        if (ec) existing = file_time::min();
    }
    if (!(time > existing)) return path;

    // A failed write never leaves a cut-short file under the real name, and
    // several instances extracting at once each write a ".part" of their own.
    if (write_unshared_replacing_file(path, bytes_.data(), bytes_.size())) return path;
    // Held by another instance or process, which loaded it: these very bytes
    // are as good as written. Another writer replacing the file holds it
    // alone for a moment (Wine opens the target exclusively), longer on a
    // busy machine, so a refused read is tried again for a while; no file
    // or other bytes, which that writer may be about to replace, for a
    // shorter one.
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    for (;;) {
        const FileBytes there = compare_file_bytes(path, bytes_.data(), bytes_.size());
        if (there == FileBytes::same) return path;
        const auto patience = there == FileBytes::unread ? std::chrono::milliseconds(2000)
                                                         : std::chrono::milliseconds(200);
        if (clock::now() - start >= patience) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
