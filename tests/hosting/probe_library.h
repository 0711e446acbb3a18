#pragma once
// The probe library (libraries/probe.h) loaded by the test itself, beside
// the loads of the code under test (one library in the process): its
// settings, its log and host calls with its descriptors. Serials count
// from the first descriptor made after this object.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "tests/hosting/libraries/probe.h"

class ProbeLibrary {
public:
    // Loads the built probe, resets its settings and empties its log.
    ProbeLibrary();
    // Frees the probe's descriptors: whatever used them must be gone.
    ~ProbeLibrary();
    ProbeLibrary(const ProbeLibrary&) = delete;
    ProbeLibrary& operator=(const ProbeLibrary&) = delete;

    bool loaded() const { return library_ != nullptr; }
    const std::string& path() const { return path_; }
    void set(int32_t setting, int32_t value) { set_(setting, value); }

    // Every record since the last reset, or those of one descriptor (and
    // opcode, -1 for all).
    std::vector<ProbeRecord> log() const;
    std::vector<ProbeRecord> log(int32_t serial, int32_t opcode = -1) const;
    // Opcodes of one descriptor in order (events and process calls too).
    std::vector<int32_t> opcodes(int32_t serial) const;
    // Settings stay.
    void clear_log() { clear_(); }

    // Descriptors made since this object.
    int32_t descriptors() const { return count_() - base_; }
    ModuleDllDescriptor* descriptor(int32_t serial) const { return descriptor_(base_ + serial); }
    int32_t serial_of(const ModuleDllDescriptor* d) const;
    intptr_t call_host(int32_t serial, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                       void* ptr = nullptr) const {
        return call_host_(base_ + serial, opcode, index, value, ptr);
    }
    const char* text(int32_t serial) const { return text_(base_ + serial); }
    intptr_t main_answer(int32_t serial) const { return main_answer_(base_ + serial); }

private:
    std::string path_;
    library_handle library_ = nullptr;
    int32_t base_ = 0;
    probe_set_fn set_ = nullptr;
    probe_reset_fn reset_ = nullptr;
    probe_reset_fn clear_ = nullptr;
    probe_reset_fn free_all_ = nullptr;
    probe_log_size_fn log_size_ = nullptr;
    probe_log_at_fn log_at_ = nullptr;
    probe_descriptor_count_fn count_ = nullptr;
    probe_descriptor_fn descriptor_ = nullptr;
    probe_call_host_fn call_host_ = nullptr;
    probe_text_fn text_ = nullptr;
    probe_main_answer_fn main_answer_ = nullptr;
};
