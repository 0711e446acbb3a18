#pragma once
// One host parameter bound to a parameter of the patch: the normalised value
// the host last saw, the host's values on their way to the document and to
// the engine, and the listener that reports changes made inside the
// plug-in to the host as automation.
#include <atomic>
#include <cstdint>

#include "document/notifier.h"

class KvVst;
class generic_parameter;

// A host value on its way: the serial of the setParameter call that gave
// it (never 0) and the value's bits; 0 is none. One word, so that the value
// and its mark travel together between threads.
using host_value_word = uint64_t;
host_value_word make_host_value_word(uint32_t serial, float value);
float host_value_of(host_value_word word);
uint32_t host_serial_of(host_value_word word);
// True when the word's value was set at or before the call with serial
// `mark` (serials wrap around).
bool host_value_set_by(host_value_word word, uint32_t mark);
// Clears `slot` when it holds a value set at or before `mark`; true when it
// did.
bool drop_host_value_set_by(std::atomic<host_value_word>& slot, uint32_t mark);

class param_info : public Notifiable {
public:
    param_info() = default;
    param_info(KvVst* owner, generic_parameter* parameter, int32_t index);
    ~param_info() override;
    param_info(const param_info&) = delete;
    param_info& operator=(const param_info&) = delete;

    // A change made inside the plug-in supersedes the host values set
    // before it (a host value being written keeps itself, under the echo
    // guard), then is reported as the parameter's kind asks.
    void OnNotify(Notifier* source, int32_t code, intptr_t arg) override;

    // What the host reads: its value still on the way to the document, else
    // the value last set or reported.
    float host_value() const;

    int32_t index = 0;
    generic_parameter* parameter = nullptr;
    std::atomic<float> value{0.0f};
    KvVst* owner = nullptr;
    // The host's value for the document (written on the thread that holds
    // the host calls) and for the engine (taken at the start of a block).
    std::atomic<host_value_word> for_document{0};
    std::atomic<host_value_word> for_engine{0};
    // The engine was handed a host value since the last load.
    std::atomic<uint8_t> engine_given{0};
    // Set while a host value is written into the document.
    std::atomic<uint8_t> echo_guard{0};
};
