#pragma once
// The class library's collections as they appear inside archives.
#include <cstdint>
#include <string>
#include <vector>

#include "document/archive/archive.h"

// A list of object references. It owns the objects that were new when it
// was read (not the ones it refers to again) until they are released.
class CObList : public CObject {
    KV_DECLARE_SERIAL(CObList)
public:
    ~CObList() override;
    void Serialize(CArchive& ar) override;
    // Hands the owned objects to the caller; the list keeps only pointers.
    std::vector<CObject*> release_owned();

    std::vector<CObject*> items;

private:
    std::vector<CObject*> owned_;
};

class CStringArray : public CObject {
    KV_DECLARE_SERIAL(CStringArray)
public:
    void Serialize(CArchive& ar) override;
    std::vector<std::string> items;
};

class CByteArray : public CObject {
    KV_DECLARE_SERIAL(CByteArray)
public:
    void Serialize(CArchive& ar) override;
    std::vector<uint8_t> items;
};

// The inline forms: a count, then the elements. Storage grows with what is
// actually read, never ahead of the input.
void read_string_array(CArchive& ar, std::vector<std::string>& out);
void read_byte_array(CArchive& ar, std::vector<uint8_t>& out);
