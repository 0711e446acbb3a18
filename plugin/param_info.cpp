#include "plugin/param_info.h"

#include <cstring>

#include "document/generic_parameter.h"
#include "plugin/kv_vst.h"

host_value_word make_host_value_word(uint32_t serial, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (static_cast<uint64_t>(serial) << 32) | bits;
}

float host_value_of(host_value_word word) {
    const auto bits = static_cast<uint32_t>(word & 0xFFFFFFFFu);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t host_serial_of(host_value_word word) { return static_cast<uint32_t>(word >> 32); }

bool host_value_set_by(host_value_word word, uint32_t mark) {
    return word != 0 && static_cast<int32_t>(host_serial_of(word) - mark) <= 0;
}

bool drop_host_value_set_by(std::atomic<host_value_word>& slot, uint32_t mark) {
    host_value_word w = slot.load();
    while (host_value_set_by(w, mark))
        if (slot.compare_exchange_weak(w, 0)) return true;
    return false;
}

param_info::param_info(KvVst* owner, generic_parameter* parameter, int32_t index)
    : index(index), parameter(parameter), owner(owner) {
    if (parameter) {
        parameter->AddListener(this);
        value.store(parameter->get_normalised());
    }
}

param_info::~param_info() {
    if (parameter) parameter->RemoveListener(this);
}

float param_info::host_value() const {
    const host_value_word w = for_document.load();
    return w ? host_value_of(w) : value.load();
}

void param_info::OnNotify(Notifier* source, int32_t code, intptr_t arg) {
    if (code == NC_GOING_AWAY) {
        if (parameter && source == static_cast<Notifier*>(parameter)) parameter = nullptr;
        return;
    }
    if (code != NC_VALUE || !parameter || source != static_cast<Notifier*>(parameter)) return;
    if (!echo_guard && owner) {
        const uint32_t mark = owner->superseding_mark();
        drop_host_value_set_by(for_document, mark);
        drop_host_value_set_by(for_engine, mark);
    }
    const float v = parameter->get_normalised();
    if (v == value.load()) return;
    value.store(v);
    const bool report = parameter->IsOutput() || (arg != 1 && !echo_guard && parameter->IsAutomatable());
    if (report && owner) owner->report_automation(index, v);
}
