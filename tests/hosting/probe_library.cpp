/*
 * Gives a test its own load of the probe library and reads back what the library recorded. The
 * constructor resolves the exported functions into pointers, which the other methods call, so they
 * are valid only while library_ is held. Serials are stored relative to base_, which hides
 * descriptors made before this object.
 */
#include "tests/hosting/probe_library.h"

#include <stdexcept>

#include "tests/support/test_libraries.h"

namespace {
// Throws on a missing export, so no null pointer is stored. F must match the export's real
// signature, as the cast cannot check it.
template <class F>
F symbol(library_handle library, const char* name) {
    library_function f = dynamic_libraries().Symbol(library, name);
    if (!f) throw std::runtime_error(std::string("the probe library has no ") + name);
    return reinterpret_cast<F>(f);
}
}  // namespace

ProbeLibrary::ProbeLibrary() : path_(test_library_path(kProbeLibrary)) {
    std::string error;
    library_ = dynamic_libraries().Load(path_, error);
    if (!library_) throw std::runtime_error("can't load the probe library " + path_ + ": " + error);
    set_ = symbol<probe_set_fn>(library_, "kv_probe_set");
    reset_ = symbol<probe_reset_fn>(library_, "kv_probe_reset");
    clear_ = symbol<probe_reset_fn>(library_, "kv_probe_clear_log");
    free_all_ = symbol<probe_reset_fn>(library_, "kv_probe_free_all");
    log_size_ = symbol<probe_log_size_fn>(library_, "kv_probe_log_size");
    log_at_ = symbol<probe_log_at_fn>(library_, "kv_probe_log_at");
    count_ = symbol<probe_descriptor_count_fn>(library_, "kv_probe_descriptor_count");
    descriptor_ = symbol<probe_descriptor_fn>(library_, "kv_probe_descriptor");
    call_host_ = symbol<probe_call_host_fn>(library_, "kv_probe_call_host");
    text_ = symbol<probe_text_fn>(library_, "kv_probe_text");
    main_answer_ = symbol<probe_main_answer_fn>(library_, "kv_probe_main_answer");
    reset_();
    // Read after the reset, so the next descriptor made gets serial 0.
    base_ = count_();
}

// Free comes last because the calls before it run code inside the library.
ProbeLibrary::~ProbeLibrary() {
    // The code under test has closed and dropped every descriptor by now.
    free_all_();
    reset_();
    dynamic_libraries().Free(library_);
}


std::vector<ProbeRecord> ProbeLibrary::log() const {
    std::vector<ProbeRecord> out;
    const int32_t n = log_size_();
    for (int32_t i = 0; i < n; ++i) {
        ProbeRecord r{};
        // With base_ 5, a record of serial 4 is skipped and one of serial 7 becomes 2.
        if (!log_at_(i, &r) || r.serial < base_) continue;
        r.serial -= base_;
        out.push_back(r);
    }
    return out;
}

// Takes a serial already relative to base_; a negative opcode matches every record.
std::vector<ProbeRecord> ProbeLibrary::log(int32_t serial, int32_t opcode) const {
    std::vector<ProbeRecord> out;
    for (const ProbeRecord& r : log())
        if (r.serial == serial && (opcode < 0 || r.opcode == opcode)) out.push_back(r);
    return out;
}

std::vector<int32_t> ProbeLibrary::opcodes(int32_t serial) const {
    std::vector<int32_t> out;
    for (const ProbeRecord& r : log(serial)) out.push_back(r.opcode);
    return out;
}

// Compares addresses only, so an unknown or null-matching-nothing pointer gives -1.
int32_t ProbeLibrary::serial_of(const ModuleDllDescriptor* d) const {
    for (int32_t s = 0; s < descriptors(); ++s)
        if (descriptor(s) == d) return s;
    return -1;
}
