#include "document/archive/archive.h"

#include <algorithm>
#include <cstring>
#include <memory>

CArchive::CArchive(ByteSource& source) : mode_(load), source_(&source) { table_.push_back({}); }

CArchive::CArchive(std::vector<uint8_t>& sink) : mode_(store), sink_(&sink) { table_.push_back({}); }

CArchive::~CArchive() {
    DeleteUnclaimed();
    kept_.clear();
}

void CArchive::KeepUntilEnd(std::unique_ptr<CObject> object) {
    if (object) kept_.push_back(std::move(object));
}

CObject* CArchive::ReadSharedObject(const SerialClass* expected) {
    bool created = false;
    const size_t index = table_.size();
    CObject* obj = ReadObject(expected, &created);
    if (created) {
        // The new object took the first index after the class entries its
        // tag brought with it.
        size_t at = index;
        while (at < table_.size() && table_[at].obj != obj) ++at;
        held_.emplace(obj, at);
    }
    return obj;
}

bool CArchive::Claim(CObject* object) { return object && held_.erase(object) > 0; }

void CArchive::DeleteUnclaimed() {
    // Newest first. A held object's destructor never deletes another held
    // object (they have no owner that could), so one pass suffices.
    std::vector<std::pair<size_t, CObject*>> order;
    order.reserve(held_.size());
    for (const auto& [obj, index] : held_) order.emplace_back(index, obj);
    held_.clear();
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [index, obj] : order) {
        if (index < table_.size() && table_[index].obj == obj) table_[index] = Entry{};
        delete obj;
    }
}

void CArchive::need_load() const {
    if (mode_ != load) throw_archive_error(CArchiveException::writeOnly);
}

void CArchive::need_store() const {
    if (mode_ != store) throw_archive_error(CArchiveException::readOnly);
}

void CArchive::read_exact(void* dst, size_t n) {
    need_load();
    if (source_->read(dst, n) != n) throw_archive_error(CArchiveException::endOfFile);
}

uint8_t CArchive::ReadByte() {
    uint8_t b[1];
    read_exact(b, 1);
    return b[0];
}

uint16_t CArchive::ReadWord() {
    uint8_t b[2];
    read_exact(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t CArchive::ReadDWord() {
    uint8_t b[4];
    read_exact(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

uint64_t CArchive::ReadQWord() {
    const uint64_t lo = ReadDWord();
    const uint64_t hi = ReadDWord();
    return lo | (hi << 32);
}

float CArchive::ReadFloat() {
    const uint32_t bits = ReadDWord();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double CArchive::ReadDouble() {
    const uint64_t bits = ReadQWord();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

KvRect CArchive::ReadRect() {
    KvRect r;
    r.left = ReadInt();
    r.top = ReadInt();
    r.right = ReadInt();
    r.bottom = ReadInt();
    return r;
}

size_t CArchive::ReadRaw(void* dst, size_t n) {
    need_load();
    return source_->read(dst, n);
}

uint64_t CArchive::BytesRemaining() const {
    need_load();
    return source_->remaining();
}

void CArchive::RequireBytes(uint64_t n) const {
    if (BytesRemaining() < n) throw_archive_error(CArchiveException::endOfFile);
}

std::string CArchive::GetFileName() const { return source_ ? source_->file_name() : std::string(); }

uint64_t CArchive::read_text_length(int& char_size) {
    char_size = 1;
    uint8_t b = ReadByte();
    if (b < 0xFF) return b;
    uint16_t w = ReadWord();
    if (w == 0xFFFE) {  // UTF-16 marker, once, before the real prefix
        char_size = 2;
        b = ReadByte();
        if (b < 0xFF) return b;
        w = ReadWord();
    }
    if (w < 0xFFFF) return w;
    const uint32_t d = ReadDWord();
    if (d < 0xFFFFFFFFu) return d;
    const uint64_t q = ReadQWord();
    if (q > 0x7FFFFFFFu) throw_archive_error(CArchiveException::generic, "text too long");
    return q;
}

std::string CArchive::ReadString() {
    int char_size = 1;
    const uint64_t length = read_text_length(char_size);
    const uint64_t bytes = length * static_cast<uint64_t>(char_size);  // at most 2^32
    RequireBytes(bytes);
    std::string out;
    if (char_size == 1) {
        out.resize(static_cast<size_t>(length));
        read_exact(out.data(), out.size());
        return out;
    }
    // UTF-16 into single bytes: Latin-1 code points stay, others become '?'.
    out.reserve(static_cast<size_t>(length));
    for (uint64_t i = 0; i < length; ++i) {
        const uint16_t u = ReadWord();
        out.push_back(u < 0x100 ? static_cast<char>(u) : '?');
    }
    return out;
}

uint32_t CArchive::ReadCount() {
    const uint16_t w = ReadWord();
    if (w != 0xFFFF) return w;
    return ReadDWord();
}

const CArchive::Entry& CArchive::read_new_class() {
    const uint16_t schema = ReadWord();
    const uint16_t name_len = ReadWord();
    if (name_len >= 64) throw_archive_error(CArchiveException::badClass, "class name too long");
    char name[64];
    read_exact(name, name_len);
    const std::string_view stored(name, name_len);
    const SerialClass* cls = SerialClassTable::instance().find(stored);
    if (!cls || cls->create == nullptr)
        throw_archive_error(CArchiveException::badClass, std::string(stored));
    if (!cls->versionable && schema != static_cast<uint16_t>(cls->schema))
        throw_archive_error(CArchiveException::badSchema, std::string(stored));
    table_.push_back({Entry::kClass, cls, nullptr, schema});
    return table_.back();
}

CObject* CArchive::ReadObject(const SerialClass* expected, bool* created) {
    if (created) *created = false;
    const uint16_t tag = ReadWord();
    uint32_t ob_tag;
    if (tag == kBigObjectTag)
        ob_tag = ReadDWord();
    else
        ob_tag = (uint32_t(tag & kClassTag) << 16) | (tag & ~kClassTag);

    if (!(ob_tag & kBigClassTag)) {
        // Reference to an object read earlier.
        if (ob_tag == 0) return nullptr;
        if (ob_tag >= table_.size()) throw_archive_error(CArchiveException::badIndex);
        const Entry& e = table_[ob_tag];
        if (e.kind != Entry::kObject) throw_archive_error(CArchiveException::badIndex, "not an object");
        if (expected && !e.cls->IsDerivedFrom(expected))
            throw_archive_error(CArchiveException::badClass, e.cls->name);
        return e.obj;
    }

    const SerialClass* cls;
    unsigned schema;
    if (tag == kNewClassTag) {
        const Entry& e = read_new_class();
        cls = e.cls;
        schema = e.schema;
    } else {
        const uint32_t index = ob_tag & ~kBigClassTag;
        if (index == 0 || index >= table_.size()) throw_archive_error(CArchiveException::badIndex);
        const Entry& e = table_[index];
        if (e.kind != Entry::kClass) throw_archive_error(CArchiveException::badClass, "not a class");
        cls = e.cls;
        schema = e.schema;
    }
    if (expected && !cls->IsDerivedFrom(expected)) throw_archive_error(CArchiveException::badClass, cls->name);
    if (depth_ >= kMaxNesting) throw_archive_error(CArchiveException::generic, "objects nested too deeply");

    std::unique_ptr<CObject> obj(cls->create());
    if (!obj) throw_archive_error(CArchiveException::badClass, cls->name);
    const size_t my_index = table_.size();
    table_.push_back({Entry::kObject, cls, obj.get(), schema});
    const unsigned saved_schema = schema_;
    schema_ = schema;
    ++depth_;
    try {
        obj->Serialize(*this);
    } catch (...) {
        // The object is nobody else's yet: it goes, with what it already owns.
        // Entries made since it started can no longer be referred to.
        for (size_t i = my_index; i < table_.size(); ++i)
            if (table_[i].kind == Entry::kObject) table_[i] = Entry{};
        --depth_;
        schema_ = saved_schema;
        throw;
    }
    --depth_;
    schema_ = saved_schema;
    if (created) *created = true;
    return obj.release();
}

void CArchive::WriteByte(uint8_t v) {
    need_store();
    sink_->push_back(v);
}

void CArchive::WriteWord(uint16_t v) {
    WriteByte(static_cast<uint8_t>(v));
    WriteByte(static_cast<uint8_t>(v >> 8));
}

void CArchive::WriteDWord(uint32_t v) {
    WriteWord(static_cast<uint16_t>(v));
    WriteWord(static_cast<uint16_t>(v >> 16));
}

void CArchive::WriteQWord(uint64_t v) {
    WriteDWord(static_cast<uint32_t>(v));
    WriteDWord(static_cast<uint32_t>(v >> 32));
}

void CArchive::WriteFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteDWord(bits);
}

void CArchive::WriteDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteQWord(bits);
}

void CArchive::WriteRect(const KvRect& r) {
    WriteInt(r.left);
    WriteInt(r.top);
    WriteInt(r.right);
    WriteInt(r.bottom);
}

void CArchive::WriteRaw(const void* src, size_t n) {
    need_store();
    const auto* p = static_cast<const uint8_t*>(src);
    sink_->insert(sink_->end(), p, p + n);
}

void CArchive::WriteString(const std::string& text) {
    const uint64_t n = text.size();
    if (n < 0xFF) {
        WriteByte(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<uint16_t>(n));
    } else if (n < 0xFFFFFFFFu) {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDWord(static_cast<uint32_t>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDWord(0xFFFFFFFFu);
        WriteQWord(n);
    }
    WriteRaw(text.data(), text.size());
}

void CArchive::WriteCount(uint32_t count) {
    if (count < 0xFFFF) {
        WriteWord(static_cast<uint16_t>(count));
    } else {
        WriteWord(0xFFFF);
        WriteDWord(count);
    }
}

void CArchive::WriteObject(CObject* object) {
    need_store();
    const auto write_tag = [this](uint32_t index, bool is_class) {
        if (index < kBigObjectTag) {
            WriteWord(static_cast<uint16_t>(is_class ? (kClassTag | index) : index));
        } else {
            WriteWord(kBigObjectTag);
            WriteDWord(is_class ? (kBigClassTag | index) : index);
        }
    };
    if (!object) {
        WriteWord(kNullTag);
        return;
    }
    if (const auto it = stored_.find(object); it != stored_.end()) {
        write_tag(it->second, false);
        return;
    }
    const SerialClass* cls = object->GetRuntimeClass();
    if (const auto it = stored_.find(cls); it != stored_.end()) {
        write_tag(it->second, true);
    } else {
        const std::string_view name(cls->name);
        WriteWord(kNewClassTag);
        WriteWord(static_cast<uint16_t>(cls->schema));
        WriteWord(static_cast<uint16_t>(name.size()));
        WriteRaw(name.data(), name.size());
        stored_.emplace(cls, next_stored_++);
    }
    stored_.emplace(object, next_stored_++);
    object->Serialize(*this);
}

std::string CArchive::SourceFileName() const { return source_ ? source_->file_name() : std::string(); }
