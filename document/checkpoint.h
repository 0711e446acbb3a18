#pragma once
// One undo snapshot: the patch's root container written into a memory file,
// with the undo name of the edit that led to it.
#include <cstdint>
#include <string>
#include <vector>

class CKelvortanDocBase;

class Checkpoint {
public:
    // Takes the snapshot at once; an archive error leaves the constructor.
    Checkpoint(CKelvortanDocBase* document, std::string name);
    virtual ~Checkpoint() = default;
    Checkpoint(const Checkpoint&) = delete;
    Checkpoint& operator=(const Checkpoint&) = delete;

    // Writes the snapshot again into the same memory file.
    void Save();
    // Puts the snapshot back as the document's root; false when it could not.
    bool Restore();

    const std::string& name() const { return name_; }
    const std::vector<uint8_t>& memory_file() const { return memory_file_; }

private:
    std::vector<uint8_t> memory_file_;
    std::string name_;
    CKelvortanDocBase* document_;  // not owned
};
