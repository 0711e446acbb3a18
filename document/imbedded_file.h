#pragma once
// A file stored inside the patch document: its name and its bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/archive/archive.h"

class imbedded_file : public CObject {
    KV_DECLARE_SERIAL(imbedded_file)
public:
    using file_time = std::filesystem::file_time_type;

    void Serialize(CArchive& ar) override;

    // Writes the bytes into `folder` under the name's last component unless a
    // file there is at least as new as `time`. Returns the path, or the empty
    // text when the name is unsafe or the file cannot be written (a file
    // there that cannot be replaced but holds these bytes counts as written).
    std::string extract_to(const std::string& folder, file_time time) const;

    const std::string& name() const { return name_; }
    int32_t size() const { return size_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // For building files in memory (tests, the application's own copies).
    void assign(std::string name, std::vector<uint8_t> bytes);

private:
    std::string name_;
    int32_t size_ = 0;
    std::vector<uint8_t> bytes_;
};

// True for a last path component that may be written inside a folder: not
// empty, ".", "..", holding ":" or a separator, nor a device name.
bool is_safe_file_name(const std::string& name);
