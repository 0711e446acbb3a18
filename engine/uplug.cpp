/*
 * Links outputs to inputs through connectors and carries state changes and text values along them.
 * A connector is listed by both of its pins, so it must leave both lists before it is deleted.
 * Storage is untyped: the datatype and direction decide how it is made, read and freed. While the
 * engine runs, a text goes from post_value_text to apply_staged_text through one atomic slot, and
 * its node comes back through applied_texts to be freed by the posting thread.
 */
#include "engine/uplug.h"

#include <algorithm>

#include "document/pin_definition.h"
#include "document/pin_types.h"
#include "engine/engine_error.h"
#include "engine/input_array.h"
#include "engine/midi_ring.h"
#include "engine/samp_block.h"
#include "engine/uparameter.h"
#include "engine/container_services.h"
#include "engine/kv_audio_master.h"
#include "engine/ug_base.h"

void connector::connect(UPlug* from_pin, UPlug* to_pin) {
    from = from_pin;
    to = to_pin;
    from->connections.push_back(this);
    to->connections.push_back(this);
}

void connector::disconnect() {
    if (from) from->remove_connector(this);
    if (to && to != from) to->remove_connector(this);
}

UPlug::UPlug(ug_base* owner_ug, const InterfaceObject& def)
    : buffer_binding(def.get_buffer_ptr()),
      owner(owner_ug),
      storage(def.get_value_ptr()),
      direction(def.get_direction()),
      datatype(def.get_datatype()),
      declared_name(def.get_name()) {
    if (def.is_not_voice_neutral()) flags |= PF_VOICE_DEPENDENT;
    if (def.get_flags() & IO_INPUT_ARRAY) flags |= PF_INPUT_ARRAY;
    if (datatype == DT_FSAMPLE) storage = nullptr;  // audio storage comes from allocate_storage
}

UPlug::UPlug(ug_base* owner_ug, int32_t dir, int32_t type) : owner(owner_ug), direction(dir), datatype(type) {}

// The copy drops the ownership flag, because allocate_storage returns early on it and the new pin
// would get no storage of its own.
UPlug::UPlug(ug_base* owner_ug, const UPlug& other)
    : owner(owner_ug), direction(other.direction), datatype(other.datatype), flags(other.flags & ~PF_OWNS_STORAGE) {}

UPlug::~UPlug() {
    free_storage();
    delete staged_text.exchange(nullptr);
    free_applied_texts();
}

void UPlug::free_applied_texts() {
    // The exchange takes the whole list in one step; a node pushed meanwhile starts a new list.
    for (staged_text_node* n = applied_texts.exchange(nullptr); n;) {
        staged_text_node* next = n->next;
        delete n;
        n = next;
    }
}

// The casts must mirror allocate_storage. An audio input's storage is the address of its member
// source_block, so it is not deleted.
void UPlug::free_storage() {
    if (!(flags & PF_OWNS_STORAGE)) return;
    switch (datatype) {
        case DT_TEXT: delete static_cast<std::string*>(storage); break;
        case DT_MIDI:
            if (is_input())
                delete static_cast<midi_input*>(storage);
            else
                delete static_cast<midi_output*>(storage);
            break;
        case DT_FSAMPLE:
            if (!is_input()) delete static_cast<USampBlock*>(storage);
            break;
        default: break;
    }
    storage = nullptr;
    flags &= ~PF_OWNS_STORAGE;
}

void UPlug::allocate_storage() {
    if (flags & PF_OWNS_STORAGE) return;
    switch (datatype) {
        case DT_TEXT: storage = new std::string(); break;
        case DT_MIDI:
            if (is_input())
                storage = new midi_input();
            else
                storage = new midi_output();
            break;
        case DT_FSAMPLE:
            if (is_input())
                storage = &source_block;
            else
                storage = new USampBlock(owner->sub_block_size());
            break;
        default: break;
    }
    flags |= PF_OWNS_STORAGE;
}

USampBlock* UPlug::get_sample_block() const {
    if (is_array_input() || !storage) return nullptr;
    // An audio input's storage holds a pointer to the source's block, while an output's storage is
    // the block itself, hence the extra dereference.
    if (is_input()) return *static_cast<USampBlock* const*>(storage);
    return static_cast<USampBlock*>(storage);
}

float* UPlug::get_buffer() const {
    USampBlock* b = get_sample_block();
    return b ? b->data() : nullptr;
}

float UPlug::get_value() const {
    const USampBlock* b = get_sample_block();
    return b ? b->get(owner->block_offset()) : 0.0f;
}

bool UPlug::has_real_source() const {
    if (connections.empty()) return false;
    if (!is_input()) return true;
    // An input fed by the hidden parameter that holds its unwired value does not count as having a
    // real source.
    return connections.front()->from->get_fed_pin() == nullptr;
}

void UPlug::set_pin_state(uint32_t time, int32_t new_state) {
    // A repeated state is dropped, but each ST_ONE_OFF stands for a new value and passes.
    if (new_state == state && new_state != ST_ONE_OFF) return;
    // A second one-off of an audio pin at the same sample adds nothing for the receivers, unless
    // the pin was running and they must learn that it stopped.
    if (time == last_one_off_time && datatype == DT_FSAMPLE && new_state == ST_ONE_OFF && state != ST_RUN) return;
    state = new_state;
    for (connector* c : connections)
        if (c->from == this) c->to->owner->queue_state_change(time, c, new_state);
    if (new_state == ST_ONE_OFF) {
        last_one_off_time = time;
        // A one-off leaves the pin stopped, so an ST_STOP that follows it is dropped as a repeat.
        state = ST_STOP;
    } else {
        last_one_off_time = 0;
    }
}

void UPlug::wake_downstream() {
    for (connector* c : connections)
        if (c->from == this) c->to->owner->wake();
}

int UPlug::get_index() const {
    const int n = owner->plug_count();
    for (int i = 0; i < n; ++i)
        if (owner->get_plug(i) == this) return i;
    throw_engine_invalid_argument("pin is not in its owner's pin array");
}

void UPlug::set_value_from_text(const std::string& text) {
    if (owner) owner->prepare_value_text(*this, text);
    apply_value_text(text, -1);
}

void UPlug::post_value_text(const std::string& text) {
    KvAudioMaster* m = owner ? owner->master() : nullptr;
    // With no running engine to take a staged text, it is applied at once.
    if (!m || !m->is_running()) {
        set_value_from_text(text);
        return;
    }
    owner->prepare_value_text(*this, text);
    // Used nodes are freed here, which keeps their deletion off the audio thread.
    free_applied_texts();
    // Only the newest text survives: if "2" is posted before "1" is taken, "1" is deleted, the
    // first message applies "2" and the second finds the slot empty.
    delete staged_text.exchange(new staged_text_node{text});
    m->post_to_engine(owner, UGM_STAGED_PIN_VALUE, 0);
}

void UPlug::apply_staged_text(uint32_t time) {
    staged_text_node* node = staged_text.exchange(nullptr);
    if (!node) return;
    apply_value_text(node->text, time);
    // Only the posting thread takes from the list, and always all of it.
    node->next = applied_texts.load();
    // A failed exchange reloads node->next with the current head, so the retry links to the right
    // node even if the list was emptied in between.
    while (!applied_texts.compare_exchange_weak(node->next, node)) {
    }
}

namespace {
// The new value of `u`'s valued outputs is announced: through the ring from
// another thread, as an event at that sample on the audio thread.
void announce_value(ug_base* u, int64_t time) {
    if (time < 0)
        u->post_gui_message(1, 0);
    else
        u->queue_event(u->make_event(static_cast<uint32_t>(time), UET_UI_NOTIFY, 1, 0), true);
}
}  // namespace

// A negative time means the call does not come from the audio thread; otherwise it is the sample
// at which the value changes. The text ends up in an audio output's own storage, in the redirect
// pin, or in the hidden parameter feeding the input.
void UPlug::apply_value_text(const std::string& text, int64_t time) {
    if (datatype == DT_MIDI) return;
    if (!is_input()) {
        if (datatype != DT_FSAMPLE || !storage) return;
        set_value_from_text_typed(storage, DT_FSAMPLE, text);
        // The flag is set before the announcement, so the pin is already marked when the owner
        // handles it.
        flags |= PF_VALUE_PENDING;
        announce_value(owner, time);
        return;
    }
    if (partner && partner->redirect) {
        partner->redirect->apply_value_text(text, time);
        return;
    }
    if (is_connected()) {
        // Only the hidden parameter made for this input takes its texts; an
        // input fed by a real wire keeps the wire's value.
        UPlug* src = connections.front()->from;
        if (src->get_fed_pin() != this) return;
        auto* param = static_cast<UParameter*>(src);
        param->set_from_text(text);
        param->flags |= PF_VALUE_PENDING;
        announce_value(param->owner, time);
        return;
    }
    if (time >= 0) return;  // no pins are made on the audio thread
    ug_container_services* box = owner->get_container();
    if (!box) throw_engine_invalid_argument("unwired input without a container");
    ug_base* io = box->get_io_module();
    auto* param = new UParameter(io, this, text);
    // The parameter becomes a pin of the container's IO module. Once it is connected, later texts
    // for this input update it instead of making another.
    io->append_plug(param);
    ug_base::connect_plugs(param, this);
}

void UPlug::remove_connector(connector* c) {
    auto it = std::find(connections.begin(), connections.end(), c);
    // A connector no longer in the list is ignored, so a second removal does nothing.
    if (it == connections.end()) return;
    connections.erase(it);
    if (c->to == this) {
        if (is_array_input() && storage)
            static_cast<BaseInputArray*>(storage)->remove_source(c);
        else if (datatype == DT_MIDI && storage)
            static_cast<midi_input*>(storage)->set_source(nullptr);
    }
    // Queued state changes carry the connector as their payload and must be gone before the caller
    // deletes it.
    owner->remove_state_changes(c);
}

void UPlug::delete_connections() {
    // disconnect takes the connector out of this list, which is what ends the loop.
    while (!connections.empty()) {
        connector* c = connections.back();
        c->disconnect();
        delete c;
    }
}

void UPlug::delete_connections_of_dying_owner() {
    std::vector<connector*> old;
    // The list is emptied first, so nothing done to the other pins can change it during the walk.
    old.swap(connections);
    for (connector* c : old) {
        UPlug* other = c->from == this ? c->to : c->from;
        if (other && other != this) {
            // A pin of the same dying owner only loses its list entry. A pin of another owner goes
            // through remove_connector, which also drops its link to the source and its queued
            // state changes.
            if (other->owner == owner) {
                auto it = std::find(other->connections.begin(), other->connections.end(), c);
                if (it != other->connections.end()) other->connections.erase(it);
            } else {
                other->remove_connector(c);
            }
        }
        delete c;
    }
}

void UPlug::reroute_connections() {
    if (!redirect) return;
    std::vector<connector*> old;
    // Each connector is replaced by a new one between the redirect pin and the same partner, with
    // the direction kept. Working from the swapped-out list keeps the loop independent of the
    // changes disconnect makes.
    old.swap(connections);
    for (connector* c : old) {
        UPlug* other = c->from == this ? c->to : c->from;
        const bool this_was_source = c->from == this;
        connections.push_back(c);  // so that disconnect finds it on both pins
        c->disconnect();
        delete c;
        if (this_was_source)
            ug_base::connect_plugs(redirect, other);
        else
            ug_base::connect_plugs(other, redirect);
    }
}

void reserve_text_room(const UPlug& from, UPlug& to) {
    if (from.datatype != DT_TEXT || to.datatype != DT_TEXT || !from.storage || !to.storage || to.is_array_input())
        return;
    // Matching the source's capacity now lets later copies of texts up to that length run without
    // allocating.
    static_cast<std::string*>(to.storage)->reserve(static_cast<const std::string*>(from.storage)->capacity());
}

bool can_sum_into(const UPlug& source, const UPlug& input) {
    return source.datatype == input.datatype && (input.datatype == DT_FSAMPLE || input.datatype == DT_MIDI);
}

// Enum, bool, number and text values are copied, but MIDI and audio inputs only get a pointer to
// the source's storage, which must outlive that link. For those two types `to` must be an input,
// as the casts assume. Missing storage, unequal datatypes and array inputs leave `to` unchanged.
void copy_plug_value(const UPlug& from, UPlug& to) {
    if (!from.storage || !to.storage || from.datatype != to.datatype || to.is_array_input()) return;
    switch (to.datatype) {
        case DT_ENUM: *static_cast<int16_t*>(to.storage) = *static_cast<const int16_t*>(from.storage); break;
        case DT_BOOL: *static_cast<uint8_t*>(to.storage) = *static_cast<const uint8_t*>(from.storage); break;
        case DT_FLOAT: *static_cast<float*>(to.storage) = *static_cast<const float*>(from.storage); break;
        case DT_DOUBLE: *static_cast<double*>(to.storage) = *static_cast<const double*>(from.storage); break;
        case DT_TEXT:
            *static_cast<std::string*>(to.storage) = *static_cast<const std::string*>(from.storage);
            break;
        case DT_MIDI:
            if (!to.is_array_input())
                static_cast<midi_input*>(to.storage)->set_source(static_cast<midi_output*>(from.storage));
            break;
        case DT_FSAMPLE:
            if (!to.is_array_input())
                *static_cast<USampBlock**>(to.storage) = static_cast<USampBlock*>(from.storage);
            break;
        default: break;
    }
}
