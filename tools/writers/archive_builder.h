#pragma once
// Test-side writer of the archive format: builds patch documents, chunks and
// fuzz seeds from readable code. Objects are written inline: object() writes
// the class tag and takes the object's index; the caller then writes the
// object's fields.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/load_version.h"

// The stored fields of a document object's base part. Which of them a file
// holds depends on its version: the legacy type number (7 < v < 79), the
// type name (v >= 79), and a reference standing for the parent container in
// old files (v < 59, null unless set).
//   b.doc_ob(DocObFields("VCA", 13));
//   b.doc_ob(DocObFields("VCA", 13).parent(container_index));
class ArchiveBuilder;
struct DocObFields {
    explicit DocObFields(std::string type_name = {}, int32_t legacy_id = -1)
        : type_name(std::move(type_name)), legacy_id(legacy_id) {}
    // The parent slot refers to an object written before.
    DocObFields& parent(int index) {
        parent_ref = index;
        return *this;
    }
    // The parent slot holds a whole new object, written by `write`.
    DocObFields& parent_object(std::function<void(ArchiveBuilder&)> write) {
        write_parent = std::move(write);
        return *this;
    }

    std::string type_name;
    int32_t legacy_id;
    int parent_ref = 0;
    std::function<void(ArchiveBuilder&)> write_parent;
};

class ArchiveBuilder {
public:
    enum class TextForm { automatic, byte, word, dword, qword };

    ArchiveBuilder& byte(uint8_t v);
    ArchiveBuilder& boolean(bool v) { return byte(v ? 1 : 0); }
    ArchiveBuilder& word(uint16_t v);
    ArchiveBuilder& i16(int16_t v) { return word(static_cast<uint16_t>(v)); }
    ArchiveBuilder& dword(uint32_t v);
    ArchiveBuilder& i32(int32_t v) { return dword(static_cast<uint32_t>(v)); }
    ArchiveBuilder& qword(uint64_t v);
    ArchiveBuilder& f32(float v);
    ArchiveBuilder& f64(double v);
    ArchiveBuilder& rect(int32_t l, int32_t t, int32_t r, int32_t b);
    ArchiveBuilder& raw(const std::vector<uint8_t>& bytes);
    ArchiveBuilder& raw(const void* data, size_t n);
    ArchiveBuilder& text(const std::string& s, TextForm form = TextForm::automatic);
    ArchiveBuilder& text_utf16(const std::u16string& s, TextForm form = TextForm::automatic);
    ArchiveBuilder& count(uint32_t n, bool force_escape = false);
    ArchiveBuilder& strings(const std::vector<std::string>& items);

    // Starts a new object of the class: a new-class tag the first time the
    // class is met (with `schema`, or the class's registered schema when -1),
    // a class-index tag afterwards. Returns the object's index.
    int object(const std::string& class_name, int schema = -1);
    ArchiveBuilder& ref(int index);  // an object already written
    ArchiveBuilder& null_ref() { return word(0); }
    // Reserves `n` indexes as if that many objects had been written
    // elsewhere; lets tests reach the 32-bit tag range cheaply.
    void skip_indexes(int n) { next_index_ += n; }
    // Always write the 0x7FFF form for tags.
    void set_big_tags(bool on) { big_tags_ = on; }
    int next_index() const { return next_index_; }

    // The version of the file being written; the document-object helpers
    // write the fields that version has. Starts at the current version.
    void set_file_version(int32_t v) { file_version_ = v; }
    int32_t file_version() const { return file_version_; }
    // The base fields of a document object (after its object tag).
    ArchiveBuilder& doc_ob(const DocObFields& fields);

    const std::vector<uint8_t>& bytes() const { return out_; }
    size_t size() const { return out_.size(); }

private:
    void text_prefix(uint64_t length, TextForm form);

    std::vector<uint8_t> out_;
    std::map<std::string, int> class_index_;
    int next_index_ = 1;
    bool big_tags_ = false;
    int32_t file_version_ = kCurrentFileVersion;
};
