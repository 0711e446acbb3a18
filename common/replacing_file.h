#pragma once
// Files that replace a file safely: the new bytes go beside the target
// (its name with ".part"), the whole write is checked, and only then does
// the new file take the target's place. When anything fails the old file
// stays as it was and the ".part" file is removed. Every call goes through
// the file seam.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/cfile.h"

// target + ".part"
std::string part_file_name(const std::string& target);

// Writes the bytes as the new content of `target`. False when anything
// failed (nothing changed then); the caller shows its one message.
bool write_replacing_file(const std::string& target, const void* data, size_t size);

// A file written in pieces (recorders): opened beside its target, put in
// its place by Commit. Destroying it uncommitted removes the ".part" file.
class ReplacingFile : public CFile {
public:
    ~ReplacingFile() override;
    // Creates the ".part" file of `target` for reading and writing.
    bool OpenReplacing(const std::string& target);
    // Closes; when every write and the close succeeded the ".part" file
    // takes the target's place. False otherwise (the target stays, the
    // ".part" file is removed). Nothing to commit: true.
    bool Commit();
    // Closes and removes the ".part" file; the target stays.
    void Abandon();

private:
    std::string target_;
};
