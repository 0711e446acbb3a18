/*
 * Turns a set of plug-in programs into the bytes of a parameter file and back, working in memory
 * only. Writing appends big-endian words to one growing vector: a header for a bank, then one
 * record per program. Reading walks the same layout with a Reader whose position moves past each
 * field, so fields must be taken in stored order and their space checked beforehand. Failures come
 * back as false with a text in error.
 */
#include "hosting/vst_fx_file.h"

#include <cstring>

#include "platform/vst2/vst2_effect.h"

namespace {

constexpr int32_t kChunkMagic = vst_four_char("CcnK");
constexpr int32_t kProgramMagic = vst_four_char("FxCk");
constexpr int32_t kBankMagic = vst_four_char("FxBk");

// Highest byte first, whatever the machine's own order: 0x01020304 is appended as 01 02 03 04.
void put(std::vector<uint8_t>& out, uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(w >> shift));
}

void put_int(std::vector<uint8_t>& out, int32_t v) { put(out, static_cast<uint32_t>(v)); }

// The bit pattern is copied, not converted to an integer, so 1.0f is stored as 3F 80 00 00.
void put_float(std::vector<uint8_t>& out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    put(out, w);
}

// Only has() compares with the end; the other reads rely on the caller having asked for enough
// bytes. The vector is held by reference and must outlive the reader.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& b) : b_(b) {}
    bool has(size_t n) const { return b_.size() - pos_ >= n; }
    uint32_t word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w = w << 8 | b_[pos_++];
        return w;
    }
    int32_t integer() { return static_cast<int32_t>(word()); }
    float real() {
        const uint32_t w = word();
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    // Uses up all n bytes even when a zero ends the text sooner, so the next field starts at its
    // fixed place.
    std::string text(size_t n) {
        size_t len = 0;
        while (len < n && b_[pos_ + len] != 0) ++len;
        std::string s(reinterpret_cast<const char*>(&b_[pos_]), len);
        pos_ += n;
        return s;
    }
    void skip(size_t n) { pos_ += n; }
    size_t left() const { return b_.size() - pos_; }

private:
    const std::vector<uint8_t>& b_;
    size_t pos_ = 0;
};

void write_program(std::vector<uint8_t>& out, const VstFxProgram& p) {
    put_int(out, kChunkMagic);
    put_int(out, 0);
    put_int(out, kProgramMagic);
    put_int(out, 1);
    put_int(out, p.fx_id);
    put_int(out, p.fx_version);
    put_int(out, static_cast<int32_t>(p.values.size()));
    char name[28] = {};
    // One byte short of the array, so the last zero from its initialisation stays as the
    // terminator after 27 characters.
    std::strncpy(name, p.name.c_str(), sizeof name - 1);
    out.insert(out.end(), name, name + sizeof name);
    for (float v : p.values) put_float(out, v);
}

bool read_program(Reader& r, int32_t max_values, VstFxProgram& p, std::string& error) {
    if (!r.has(kFxProgramHeader)) {
        error = "The file ends inside a program.";
        return false;
    }
    const int32_t magic = r.integer();
    r.skip(4);
    const int32_t fx_magic = r.integer();
    r.skip(4);
    if (magic != kChunkMagic || fx_magic != kProgramMagic) {
        error = "The file is not a program or bank file of the parameter form.";
        return false;
    }
    p.fx_id = r.integer();
    p.fx_version = r.integer();
    const int32_t n = r.integer();
    p.name = r.text(28);
    // The product is taken in 64 bits so a huge count cannot wrap and pass. With 40 bytes left, a
    // count of 11 needs 44 and is refused.
    if (n < 0 || static_cast<uint64_t>(n) * 4 > r.left()) {
        error = "The file ends inside a program's values.";
        return false;
    }
    const int32_t kept = n < max_values ? n : max_values;
    p.values.resize(static_cast<size_t>(kept > 0 ? kept : 0));
    for (float& v : p.values) v = r.real();
    // Steps over values beyond the limit, which leaves the reader at the next record: with 10
    // stored and 8 kept, it skips 8 bytes.
    r.skip(static_cast<size_t>(n - static_cast<int32_t>(p.values.size())) * 4);
    return true;
}

}  // namespace

std::vector<uint8_t> write_vst_fx_file(const VstFxFile& file) {
    std::vector<uint8_t> out;
    if (file.bank) {
        put_int(out, kChunkMagic);
        put_int(out, 0);
        put_int(out, kBankMagic);
        put_int(out, 1);
        put_int(out, file.fx_id);
        put_int(out, file.fx_version);
        put_int(out, static_cast<int32_t>(file.programs.size()));
        // Seven words and these 128 zeros make the 156 bytes of kFxBankHeader.
        out.resize(out.size() + 128, 0);
    }
    for (const VstFxProgram& p : file.programs) write_program(out, p);
    return out;
}

bool read_vst_fx_file(const std::vector<uint8_t>& bytes, bool bank, int32_t max_values, int32_t max_programs,
                      VstFxFile& file, std::string& error) {
    Reader r(bytes);
    file = VstFxFile{};
    file.bank = bank;
    int32_t count = 1;
    if (bank) {
        if (!r.has(kFxBankHeader)) {
            error = "The file ends inside the bank header.";
            return false;
        }
        const int32_t magic = r.integer();
        r.skip(4);
        const int32_t fx_magic = r.integer();
        r.skip(4);
        if (magic != kChunkMagic || fx_magic != kBankMagic) {
            error = "The file is not a bank file of the parameter form.";
            return false;
        }
        file.fx_id = r.integer();
        file.fx_version = r.integer();
        r.skip(4 + 128);
        count = max_programs;
    }
    for (int32_t i = 0; i < count; ++i) {
        VstFxProgram p;
        if (!read_program(r, max_values, p, error)) return false;
        // Without a bank header the identifiers come from the single program.
        if (!bank && i == 0) {
            file.fx_id = p.fx_id;
            file.fx_version = p.fx_version;
        }
        file.programs.push_back(std::move(p));
    }
    return true;
}
