#pragma once
// The version of the patch file being read on this thread. Every Serialize
// branches on it; the document reader sets it for the read and leaves the
// current version behind.
#include <cstdint>

constexpr int32_t kCurrentFileVersion = 94994;

int32_t get_load_version();

// Sets the version for its lifetime and puts the previous one back when it
// ends, also when the read ends with an error.
class LoadVersionScope {
public:
    explicit LoadVersionScope(int32_t version);
    ~LoadVersionScope();
    LoadVersionScope(const LoadVersionScope&) = delete;
    LoadVersionScope& operator=(const LoadVersionScope&) = delete;

private:
    int32_t previous_;
};
