/*
 * Appends archive values to one growing byte vector, low byte first, with wider integers built
 * from narrower ones; the value writers return the builder so that calls chain. Texts and counts
 * carry a length prefix that widens through escape values. Object tags depend on state kept
 * between calls: classes and objects draw their indexes from one counter, so the order in which
 * objects are written fixes the index each one gets, and ref() expects an index that object()
 * returned earlier.
 */
#include "tools/writers/archive_builder.h"

#include <cstring>

#include "document/archive/serial_class.h"

ArchiveBuilder& ArchiveBuilder::byte(uint8_t v) {
    out_.push_back(v);
    return *this;
}

ArchiveBuilder& ArchiveBuilder::word(uint16_t v) {
    byte(static_cast<uint8_t>(v));
    return byte(static_cast<uint8_t>(v >> 8));
}

ArchiveBuilder& ArchiveBuilder::dword(uint32_t v) {
    word(static_cast<uint16_t>(v));
    return word(static_cast<uint16_t>(v >> 16));
}

ArchiveBuilder& ArchiveBuilder::qword(uint64_t v) {
    dword(static_cast<uint32_t>(v));
    return dword(static_cast<uint32_t>(v >> 32));
}

ArchiveBuilder& ArchiveBuilder::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return dword(bits);
}

ArchiveBuilder& ArchiveBuilder::f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return qword(bits);
}

ArchiveBuilder& ArchiveBuilder::rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    return i32(l).i32(t).i32(r).i32(b);
}

ArchiveBuilder& ArchiveBuilder::raw(const std::vector<uint8_t>& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
}

ArchiveBuilder& ArchiveBuilder::raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
    return *this;
}

// Each wider form starts with the largest value of the narrower one as an escape: 254 is written
// as FE, 255 as FF FF 00. The automatic word form ends at 0xFFFD because FF followed by 0xFFFE is
// the mark text_utf16() writes. A forced form too narrow for the length drops its high bits.
void ArchiveBuilder::text_prefix(uint64_t length, TextForm form) {
    if (form == TextForm::automatic) {
        form = length < 0xFF       ? TextForm::byte
               : length < 0xFFFE   ? TextForm::word
               : length < 0xFFFFFFFFu ? TextForm::dword
                                   : TextForm::qword;
    }
    switch (form) {
        case TextForm::byte: byte(static_cast<uint8_t>(length)); break;
        case TextForm::word: byte(0xFF).word(static_cast<uint16_t>(length)); break;
        case TextForm::dword: byte(0xFF).word(0xFFFF).dword(static_cast<uint32_t>(length)); break;
        case TextForm::qword: byte(0xFF).word(0xFFFF).dword(0xFFFFFFFFu).qword(length); break;
        case TextForm::automatic: break;
    }
}

ArchiveBuilder& ArchiveBuilder::text(const std::string& s, TextForm form) {
    text_prefix(s.size(), form);
    return raw(s.data(), s.size());
}

ArchiveBuilder& ArchiveBuilder::text_utf16(const std::u16string& s, TextForm form) {
    byte(0xFF).word(0xFFFE);
    // The length counts 16-bit units, not bytes.
    text_prefix(s.size(), form);
    for (char16_t c : s) word(static_cast<uint16_t>(c));
    return *this;
}

ArchiveBuilder& ArchiveBuilder::count(uint32_t n, bool force_escape) {
    if (n < 0xFFFF && !force_escape) return word(static_cast<uint16_t>(n));
    return word(0xFFFF).dword(n);
}

ArchiveBuilder& ArchiveBuilder::strings(const std::vector<std::string>& items) {
    count(static_cast<uint32_t>(items.size()));
    for (const auto& s : items) text(s);
    return *this;
}

// A new class takes an index of its own before its object does: the first object of class A makes
// A index 1 and returns 2, the second writes tag 0x8001 and returns 3, the first of class B
// returns 5. The schema is used only when the class is new.
int ArchiveBuilder::object(const std::string& class_name, int schema) {
    const auto it = class_index_.find(class_name);
    if (it == class_index_.end()) {
        if (schema < 0) {
            const SerialClass* cls = SerialClassTable::instance().find(class_name);
            schema = cls ? cls->schema : 1;
        }
        word(0xFFFF).word(static_cast<uint16_t>(schema)).word(static_cast<uint16_t>(class_name.size()));
        raw(class_name.data(), class_name.size());
        class_index_[class_name] = next_index_++;
    } else {
        const int idx = it->second;
        // Index 0x7FFF cannot use the short form: 0x8000 | 0x7FFF is 0xFFFF, the new-class tag.
        if (idx < 0x7FFF && !big_tags_)
            word(static_cast<uint16_t>(0x8000 | idx));
        else
            word(0x7FFF).dword(0x80000000u | static_cast<uint32_t>(idx));
    }
    return next_index_++;
}

ArchiveBuilder& ArchiveBuilder::ref(int index) {
    if (index < 0x7FFF && !big_tags_) return word(static_cast<uint16_t>(index));
    return word(0x7FFF).dword(static_cast<uint32_t>(index));
}

ArchiveBuilder& ArchiveBuilder::doc_ob(const DocObFields& fields) {
    const int32_t v = file_version_;
    if (v > 7 && v < 79) i32(fields.legacy_id);
    if (v >= 79) text(fields.type_name);
    if (v < 59) {
        if (fields.write_parent)
            fields.write_parent(*this);
        else if (fields.parent_ref)
            ref(fields.parent_ref);
        else
            null_ref();
    }
    return *this;
}
