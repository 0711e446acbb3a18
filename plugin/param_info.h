#pragma once
// One host parameter bound to a parameter of the patch: the normalised value
// the host last saw, and the listener that reports changes made inside the
// plug-in to the host as automation.
#include <atomic>
#include <cstdint>

#include "document/notifier.h"

class KvVst;
class generic_parameter;

class param_info : public Notifiable {
public:
    param_info() = default;
    param_info(KvVst* owner, generic_parameter* parameter, int32_t index);
    ~param_info() override;
    param_info(const param_info&) = delete;
    param_info& operator=(const param_info&) = delete;

    void OnNotify(Notifier* source, int32_t code, intptr_t arg) override;

    // A host value written into the document under the echo guard.
    void set_document_value(float v);

    int32_t index = 0;
    generic_parameter* parameter = nullptr;
    std::atomic<float> value{0.0f};
    KvVst* owner = nullptr;
    // The host changed the value while an engine exists.
    std::atomic<uint8_t> dirty{0};
    // Set while a host value is written into the document (whose listeners
    // may run on another thread).
    std::atomic<uint8_t> echo_guard{0};
    // The document takes the value at the next idle pass (a change from a
    // thread other than the GUI thread, or one the engine could not take).
    std::atomic<uint8_t> document_due{0};
};
