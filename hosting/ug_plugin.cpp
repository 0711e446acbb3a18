#include "hosting/ug_plugin.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "document/pin_types.h"
#include "engine/engine_application.h"
#include "engine/kv_audio_master.h"
#include "engine/midi_ring.h"
#include "engine/samp_block.h"
#include "hosting/module_info_plugin.h"
#include "hosting/plugin_wrapper_list.h"

// The records as the 32-bit build lays them out.
static_assert(sizeof(ModuleDllEvent) == 24, "six 32-bit words");
#if INTPTR_MAX == INT32_MAX
static_assert(offsetof(ModuleDllDescriptor, dispatcher) == 4 && offsetof(ModuleDllDescriptor, host) == 24 &&
                  offsetof(ModuleDllDescriptor, process) == 44,
              "descriptor fields at 4, 24 and 44");
static_assert(sizeof(ModuleDllPinInfo) == 32 && sizeof(ModuleDllInfo) == 20, "32- and 20-byte records");
#endif

namespace {

constexpr int kPlaceholderPins = 20;

// Flags of library pins the host cannot give one engine pin bound to the
// library's variable: auto-duplicating, dynamic, input arrays, document
// only.
constexpr uint32_t kUnbindableFlags = IO_AUTODUPLICATE | IO_DYNAMIC | IO_INPUT_ARRAY | IO_DOC_ONLY;

// A text from the library, read up to its terminator or `limit` bytes.
std::string library_text(const char* s, size_t limit = 4096) {
    if (!s) return {};
    size_t n = 0;
    while (n < limit && s[n] != '\0') ++n;
    return std::string(s, n);
}

bool valid_state(intptr_t s) { return s == ST_STOP || s == ST_ONE_OFF || s == ST_RUN; }

}  // namespace

ug_plugin::ug_plugin() = default;

ug_plugin::~ug_plugin() {
    free_text_buffers();
    release_descriptor();
    remove_from_live_list();
    // The pins go before the text records they store into.
    delete_plugs();
}

ug_base* ug_plugin::registry_create() { return new ug_plugin(); }

void ug_plugin::remove_from_live_list() { plugin_wrapper_list().remove(this); }

intptr_t ug_plugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    if (!descriptor_ || !descriptor_->dispatcher) return 0;
    return descriptor_->dispatcher(descriptor_, opcode, index, value, ptr, opt);
}

void ug_plugin::release_descriptor() {
    ModuleDllDescriptor* d = descriptor_;
    if (!d) return;
    d->host = nullptr;
    if (d->dispatcher) d->dispatcher(d, kvm_close, 0, 0, nullptr, 0.0f);
    descriptor_ = nullptr;
    // The library may have freed what its pointers lived in.
    for (auto& t : text_pins_) t->library_variable = nullptr;
    remove_from_live_list();
}

// ---- pins ---------------------------------------------------------------------------------------

ug_plugin::text_pin* ug_plugin::find_text_pin(int32_t pin) {
    for (auto& t : text_pins_)
        if (t->pin == pin) return t.get();
    return nullptr;
}

ug_plugin::text_pin& ug_plugin::text_pin_for(int32_t pin) {
    if (text_pin* t = find_text_pin(pin)) return *t;
    text_pins_.push_back(std::make_unique<text_pin>());
    text_pins_.back()->pin = pin;
    return *text_pins_.back();
}

void ug_plugin::free_text_buffers() {
    for (auto& t : text_pins_) {
        if (t->library_variable) *t->library_variable = nullptr;
        delete[] t->buffer;
        t->buffer = nullptr;
    }
}

void ug_plugin::declare_pins(InterfaceObjectArray& list) {
    if (silent_clone_) return;  // the clone takes its original's pins
    if (!descriptor_) {
        for (int i = 0; i < kPlaceholderPins; ++i)
            pin_list_add(list, InterfaceObject(nullptr, "", DR_CONTAINER_IO, DT_FSAMPLE, "0", "", 0x44, ""));
        return;
    }
    declared_.clear();
    for (int32_t i = 0; i < kMaxPins; ++i) {
        ModuleDllPinInfo record{};
        if (dispatch(kvm_pin_info, i, 0, &record) == 0) break;
        // A record of no known direction or datatype ends the list.
        if (record.direction < DR_IN || record.direction > DR_PARAMETER) break;
        if (record.datatype < DT_ENUM || record.datatype > DT_FLOAT) break;
        // A module is no container's IO module: its IO pins are inputs.
        const int32_t direction = record.direction == DR_CONTAINER_IO ? DR_IN : record.direction;
        const int32_t datatype = record.datatype;
        uint32_t flags = static_cast<uint32_t>(record.flags) & ~kUnbindableFlags;
        void* variable = nullptr;
        float** buffer = nullptr;
        if (datatype == DT_FSAMPLE) {
            buffer = static_cast<float**>(record.variable);
            if (!(flags & IO_VOICE_NEUTRAL)) flags |= IO_INPUT_MARK;
        } else if (datatype == DT_TEXT) {
            text_pin& t = text_pin_for(i);
            t.library_variable = static_cast<char**>(record.variable);
            variable = &t.host_text;
        } else if (datatype != DT_MIDI) {
            variable = record.variable;
        }
        pin_list_add(list, InterfaceObject(variable, library_text(record.name), direction, datatype,
                                           library_text(record.default_text), library_text(record.list), flags,
                                           "", buffer));
        declared_.push_back({direction, datatype, buffer});
    }
}

void ug_plugin::count_audio_pins() {
    ug_base::count_audio_pins();
    midi_inputs_.clear();
    for (size_t i = plugs_.size(); i-- > 0;) {
        UPlug* p = plugs_[i];
        if (p->datatype != DT_MIDI) continue;  // the other datatypes store into the library's variables
        p->allocate_storage();
        if (p->is_input() && p->storage) midi_inputs_.push_back(static_cast<midi_input*>(p->storage));
    }
}

bool ug_plugin::pins_match_declaration() const {
    if (static_cast<size_t>(plug_count()) != declared_.size()) return false;
    for (size_t i = 0; i < declared_.size(); ++i) {
        const UPlug* p = plugs_[i];
        const declared_pin& d = declared_[i];
        if (p->direction != d.direction || p->datatype != d.datatype) return false;
        if (d.datatype == DT_FSAMPLE && p->buffer_binding != d.buffer) return false;
    }
    return true;
}

UPlug* ug_plugin::plug_or_null(int32_t index) const {
    return index >= 0 && index < plug_count() ? plugs_[static_cast<size_t>(index)] : nullptr;
}

// ---- instances ---------------------------------------------------------------------------------

ug_base* ug_plugin::clone() {
    auto* c = static_cast<ug_plugin*>(create());
    if (!(descriptor_ && entry_ && entry_->ModuleDllBind(c))) c->silent_clone_ = true;
    init_clone(c);
    std::memcpy(c->vendor_, vendor_, sizeof vendor_);
    return c;
}

void ug_plugin::open() {
    if (descriptor_ && !pins_match_declaration()) {
        report_error("the module's pins are not the ones its library declares (reload the library); it is silent.");
        release_descriptor();
    }
    ug_base::open();
    if (master_ && master_->application()) {
        const std::string vendor = master_->application()->vendor_text();
        const size_t n = std::min(vendor.size(), sizeof vendor_ - 1);
        std::memcpy(vendor_, vendor.data(), n);
        vendor_[n] = '\0';
    }
    if (!descriptor_) return;
    for (UPlug* p : plugs_) {
        if (!p->buffer_binding || *p->buffer_binding) continue;
        // An audio input nothing feeds reads silence.
        if (!silence_) silence_ = std::make_unique<USampBlock>(sub_block_size());
        *p->buffer_binding = silence_->data();
    }
    dispatch(kvm_sample_rate, 0, 0, nullptr, sample_rate());
    dispatch(kvm_block_size, 0, sub_block_size());
    dispatch(kvm_open, 0, 1);
}

void ug_plugin::close() {
    free_text_buffers();
    release_descriptor();
    ug_base::close();
}

void ug_plugin::wake() {
    const bool was_sleeping = is_sleeping();
    EventProcessor::wake();
    if (was_sleeping && !is_sleeping()) dispatch(kvm_wake);
}

void ug_plugin::resume() {
    const bool was_suspended = has_flag(UGF_SUSPENDED);
    const bool was_sleeping = is_sleeping();
    ug_base::resume();
    // A sleeping object that woke here has had its notice from wake().
    if (was_suspended && !was_sleeping && !is_sleeping()) dispatch(kvm_wake);
}

bool ug_plugin::can_sleep() {
    if (!queue_empty()) return false;
    return !descriptor_ || dispatch(kvm_idle_query) == 1;
}

// ---- processing ----------------------------------------------------------------------------------

void ug_plugin::pass_event(ug_event* e) {
    ModuleDllEvent record{};
    record.time_stamp = static_cast<int32_t>(e->time_stamp);
    record.type = e->event_type;
    record.parm1 = e->parm1;
    record.parm2 = e->parm2;
    switch (e->event_type) {
        case UET_STAT_CHANGE: {
            UPlug* in = static_cast<connector*>(e->payload)->to;
            ug_base::handle_event(e);  // the value into the pin's variable
            in->state = std::max<int32_t>(e->parm1, ST_ONE_OFF);
            record.payload = in->get_index();
            break;
        }
        case UET_RUN_FUNCTION:
        case UET_IO_FUNC:
            ug_base::handle_event(e);  // the engine's own
            return;
        case UET_UI_NOTIFY:
            ug_base::handle_event(e);
            if (e->parm1 == UGM_STAGED_PIN_VALUE) return;  // the engine's own
            break;
        case UET_NOTE_ON:
        case UET_FAST_RELEASE: record.payload = payload_velocity(*e); break;
        default: break;
    }
    dispatch(kvm_event, 0, 0, &record);
}

void ug_plugin::process_with_events(int n) {
    for (size_t k = 0; k < midi_inputs_.size(); ++k) drain_midi_input(*midi_inputs_[k], -1, static_cast<int32_t>(k));
    const uint32_t end = own_clock_ + static_cast<uint32_t>(n);
    while (ug_event* e = head_) {
        if (static_cast<int32_t>(e->time_stamp - end) >= 0) break;
        unlink_event(e);
        pass_event(e);
        ug_event::dispose(e);
    }
    if (descriptor_ && descriptor_->process) {
        const int offset = static_cast<int>(static_cast<int32_t>(master_->master_clock() - master_->grid_start()));
        descriptor_->process(descriptor_, offset, n);
    }
    own_clock_ = end;
    if (!is_sleeping() && can_sleep()) sleep();
}

// ---- host calls ------------------------------------------------------------------------------------

intptr_t ug_plugin::ModuleDllHostDispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float) {
    UPlug* p = plug_or_null(index);
    switch (opcode) {
        case kvh_set_output_state: {
            const auto time = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ptr));
            if (!p || p->direction != DR_OUT || p->datatype == DT_MIDI || !valid_state(value)) return 0;
            if (time < own_clock_) return 0;
            p->set_pin_state(time, static_cast<int32_t>(value));
            return 0;
        }
        case kvh_input_fed: return p && p->is_input() && p->has_real_source() ? 1 : 0;
        case kvh_text_changed: {
            text_pin* t = find_text_pin(index);
            if (!t) return 0;
            const size_t n = std::min(t->host_text.size(), kMaxText);
            char* copy = new char[n + 1];
            std::memcpy(copy, t->host_text.data(), n);
            copy[n] = '\0';
            if (t->library_variable) *t->library_variable = copy;
            delete[] t->buffer;
            t->buffer = copy;
            return 0;
        }
        case kvh_sample_time: return static_cast<intptr_t>(own_clock_);
        case kvh_midi_out: {
            if (!p || p->direction != DR_OUT || p->datatype != DT_MIDI || !p->storage) return 0;
            MidiEvent m;
            m.time_stamp = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ptr));
            m.word = static_cast<uint32_t>(value);
            static_cast<midi_output*>(p->storage)->push(m);
            p->wake_downstream();
            return 0;
        }
        case kvh_audio_inputs: return audio_inputs_;
        case kvh_audio_outputs: return audio_outputs_;
        case kvh_pin_buffer: {
            if (!p || p->datatype != DT_FSAMPLE) return 0;
            float* b = p->get_buffer();
            if (!b && p->buffer_binding) b = *p->buffer_binding;
            return reinterpret_cast<intptr_t>(b);
        }
        case kvh_sub_block_start: return master_ ? static_cast<intptr_t>(master_->grid_start()) : 0;
        case kvh_time_info:
            return master_ ? reinterpret_cast<intptr_t>(master_->get_time_info(static_cast<int32_t>(value))) : 0;
        case kvh_sleep:
            if (master_) sleep();
            return 1;
        case kvh_vendor_text:
            if (!ptr) return 0;
            std::memcpy(ptr, vendor_, sizeof vendor_);
            return 1;
        case kvh_voice0_descriptor: {
            if (!ptr) return 0;
            auto* original = dynamic_cast<ug_plugin*>(get_original());
            *static_cast<ModuleDllDescriptor**>(ptr) = original ? original->descriptor_ : nullptr;
            return 1;
        }
        case kvh_next_clone_descriptor: {
            if (!ptr) return 0;
            auto* next = dynamic_cast<ug_plugin*>(next_clone());
            *static_cast<ModuleDllDescriptor**>(ptr) = next ? next->descriptor_ : nullptr;
            return 1;
        }
        case kvh_pin_count: return plug_count();
        default: return 0;
    }
}
