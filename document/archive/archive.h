#pragma once
// The persistent-object archive: little-endian primitives, counted texts and
// a graph of tagged objects. A load archive reads from a byte source; a store
// archive writes primitives, texts and counts into a byte vector.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/geometry.h"
#include "document/archive/archive_exception.h"
#include "document/archive/byte_source.h"
#include "document/archive/serial_class.h"

class CArchive {
public:
    enum Mode { load, store };

    // Object tags.
    static constexpr uint16_t kNullTag = 0x0000;
    static constexpr uint16_t kNewClassTag = 0xFFFF;
    static constexpr uint16_t kClassTag = 0x8000;
    static constexpr uint16_t kBigObjectTag = 0x7FFF;
    static constexpr uint32_t kBigClassTag = 0x80000000u;
    static constexpr int kMaxNesting = 200;

    explicit CArchive(ByteSource& source);            // load
    explicit CArchive(std::vector<uint8_t>& sink);    // store
    // Deletes the held objects nobody claimed (see ReadSharedObject).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return mode_ == load; }
    bool IsStoring() const { return mode_ == store; }
    // The file name of the source being read ("" for memory).
    std::string SourceFileName() const;

    // Reading. Every read past the end raises cause 3, except ReadRaw.
    uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    uint16_t ReadWord();
    int16_t ReadShort() { return static_cast<int16_t>(ReadWord()); }
    uint32_t ReadDWord();
    int32_t ReadInt() { return static_cast<int32_t>(ReadDWord()); }
    uint64_t ReadQWord();
    float ReadFloat();
    double ReadDouble();
    KvRect ReadRect();
    size_t ReadRaw(void* dst, size_t n);  // takes what is there, no error
    std::string ReadString();
    uint32_t ReadCount();

    // Reads an object reference that must be `expected` or derived from it
    // (null accepts any class). `created` tells whether the object is new
    // (the caller then owns it) or an earlier one referred to again.
    CObject* ReadObject(const SerialClass* expected, bool* created = nullptr);
    template <class T>
    T* ReadObjectOf(bool* created = nullptr) {
        return static_cast<T*>(ReadObject(T::StaticClass(), created));
    }

    // Reads a reference to an object that belongs to another one (the wires
    // in a pin's list, the pins at a wire's ends). An object that is new here
    // is held by the archive until its owner claims it; held objects that
    // nobody claims are deleted with the archive (or by DeleteUnclaimed).
    CObject* ReadSharedObject(const SerialClass* expected);
    template <class T>
    T* ReadSharedObjectOf() {
        return static_cast<T*>(ReadSharedObject(T::StaticClass()));
    }
    // The owner takes a held object out of the archive's keeping. False when
    // the object is not held: it is owned elsewhere already (or is still
    // being read), and the caller must not take it.
    bool Claim(CObject* object);
    // Deletes the held objects nobody claimed; later references to them are
    // bad-index errors.
    void DeleteUnclaimed();
    size_t UnclaimedCount() const { return held_.size(); }
    // Keeps an object alive until the archive ends (objects the archive's
    // table may still refer to after their owner dropped them).
    void KeepUntilEnd(std::unique_ptr<CObject> object);

    // Schema stored for the object being read.
    unsigned GetObjectSchema() const { return schema_; }
    std::string GetFileName() const;
    uint64_t BytesRemaining() const;
    // Raises end-of-file when fewer than n bytes remain.
    void RequireBytes(uint64_t n) const;

    // Writing.
    void WriteByte(uint8_t v);
    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteWord(uint16_t v);
    void WriteShort(int16_t v) { WriteWord(static_cast<uint16_t>(v)); }
    void WriteDWord(uint32_t v);
    void WriteInt(int32_t v) { WriteDWord(static_cast<uint32_t>(v)); }
    void WriteQWord(uint64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteRect(const KvRect& r);
    void WriteRaw(const void* src, size_t n);
    void WriteString(const std::string& text);
    void WriteCount(uint32_t count);
    // Writes an object reference: null, an object written before by its
    // index, or a new object (its class tag, then the object's Serialize).
    void WriteObject(CObject* object);

private:
    struct Entry {
        enum Kind { kNone, kClass, kObject } kind = kNone;
        const SerialClass* cls = nullptr;
        CObject* obj = nullptr;
        unsigned schema = 0;  // stored schema (class entries)
    };

    void need_load() const;
    void need_store() const;
    void read_exact(void* dst, size_t n);
    uint64_t read_text_length(int& char_size);
    const Entry& read_new_class();

    Mode mode_;
    ByteSource* source_ = nullptr;
    std::vector<uint8_t>* sink_ = nullptr;
    std::vector<Entry> table_;  // index 0 is null
    std::unordered_map<CObject*, size_t> held_;  // object -> its entry in table_
    std::vector<std::unique_ptr<CObject>> kept_;
    std::unordered_map<const void*, uint32_t> stored_;  // class or object -> its index (storing)
    uint32_t next_stored_ = 1;
    unsigned schema_ = 0xFFFF;
    int depth_ = 0;
};
