/*
 * Loads lists of objects, strings and bytes, each stored as a count followed by its elements. The
 * Serialize methods only read, and the string and byte classes delegate to the free functions.
 */
#include "document/archive/collections.h"

KV_IMPLEMENT_SERIAL(CObList, CObject, 0, false)
KV_IMPLEMENT_SERIAL(CStringArray, CObject, 0, false)
KV_IMPLEMENT_SERIAL(CByteArray, CObject, 0, false)

CObList::~CObList() {
    for (CObject* o : owned_) delete o;
}

void CObList::Serialize(CArchive& ar) {
    const uint32_t n = ar.ReadCount();
    items.clear();
    for (uint32_t i = 0; i < n; ++i) {
        bool created = false;
        CObject* o = ar.ReadObject(nullptr, &created);
        // Only first appearances are owned, so references A, B, A give three items but two owned
        // objects, and the destructor deletes A once.
        if (created) owned_.push_back(o);
        items.push_back(o);
    }
}

std::vector<CObject*> CObList::release_owned() {
    std::vector<CObject*> out;
    out.swap(owned_);
    return out;
}

void CStringArray::Serialize(CArchive& ar) { read_string_array(ar, items); }

void CByteArray::Serialize(CArchive& ar) { read_byte_array(ar, items); }

void read_string_array(CArchive& ar, std::vector<std::string>& out) {
    const uint32_t n = ar.ReadCount();
    out.clear();
    for (uint32_t i = 0; i < n; ++i) out.push_back(ar.ReadString());
}

void read_byte_array(CArchive& ar, std::vector<uint8_t>& out) {
    const uint32_t n = ar.ReadCount();
    // Must precede the resize: a huge count then raises end-of-file before any allocation, and
    // ReadRaw would not report a shortage itself.
    ar.RequireBytes(n);
    out.resize(n);
    if (n) ar.ReadRaw(out.data(), n);
}
