#include "engine/ug_base.h"

#include <cstring>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

#include "document/cug.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "engine/container_services.h"
#include "engine/engine_application.h"
#include "engine/engine_build.h"
#include "engine/engine_error.h"
#include "engine/input_array.h"
#include "engine/kv_audio_master.h"
#include "engine/lookup_registry.h"
#include "engine/midi_ring.h"
#include "engine/samp_block.h"
#include "engine/sinc_table.h"

ug_base::ug_base() = default;

ug_base::~ug_base() {
    if (master_) master_->remove_active(this);
    delete_plugs();
}

// ---- processing --------------------------------------------------------

void ug_base::process_with_events(int n) {
    int offset = static_cast<int>(static_cast<int32_t>(master_->master_clock() - master_->grid_start()));
    const uint32_t end = own_clock_ + static_cast<uint32_t>(n);
    int remaining = n;
    while (ug_event* e = head_) {
        int piece = remaining;
        if (e->time_stamp < end) {
            // Signed: an event stamped before the own clock is carried out now.
            const int32_t ahead = static_cast<int32_t>(e->time_stamp - own_clock_);
            piece = ahead > 0 ? ahead : 0;
        }
        if (piece > 0) {
            (this->*routine_)(offset, piece);
            remaining -= piece;
            own_clock_ += static_cast<uint32_t>(piece);
            if (remaining == 0) return;  // e waits for a later pass
            offset += piece;
        }
        unlink_event(e);
        handle_event(e);
        ug_event::dispose(e);
    }
    if (remaining > 0) (this->*routine_)(offset, remaining);
    own_clock_ = end;
}

void ug_base::handle_event(ug_event* e) {
    switch (e->event_type) {
        case UET_STAT_CHANGE: {
            auto* c = static_cast<connector*>(e->payload);
            UPlug* in = c->to;
            in->state = e->parm1;
            if (in->storage && !in->is_array_input()) {
                switch (in->datatype) {
                    case DT_ENUM: *static_cast<int16_t*>(in->storage) = static_cast<int16_t>(e->parm2); break;
                    case DT_BOOL: *static_cast<uint8_t*>(in->storage) = e->parm2 != 0 ? 1 : 0; break;
                    case DT_FLOAT: std::memcpy(in->storage, &e->parm2, sizeof(float)); break;
                    case DT_TEXT:
                    case DT_DOUBLE: copy_plug_value(*c->from, *in); break;
                    default: break;  // MIDI and audio point at the source already
                }
            }
            on_plug_state_change(e->time_stamp, c, e->parm1);
            if (e->parm1 == ST_ONE_OFF) in->state = ST_STOP;
            break;
        }
        case UET_RUN_FUNCTION: {
            if (const auto* rec = static_cast<const run_function_record*>(e->payload)) {
                ug_base* target = rec->ug;
                const ug_func fn = rec->function;
                e->payload = nullptr;
                if (target && fn) (target->*fn)();
            }
            break;
        }
        case UET_UI_NOTIFY:
            if (e->parm1 == UGM_STAGED_PIN_VALUE) {
                // The latest text staged on each pin since the last one.
                for (UPlug* p : plugs_) p->apply_staged_text(e->time_stamp);
            } else {
                on_gui_message(e->parm1, e->parm2);
            }
            break;
        default: break;
    }
}

void ug_base::on_gui_message(int32_t code, int32_t value) {
    if (code != 1) return;
    for (UPlug* p : plugs_) {
        if (!p->is_input() && (p->flags & PF_VALUE_PENDING)) {
            p->set_pin_state(own_clock_, ST_ONE_OFF);
            p->flags &= ~PF_VALUE_PENDING;
        }
    }
}

void ug_base::queue_state_change(uint32_t time, connector* c, int32_t state) {
    if (flags_ & UGF_SUSPENDED) drop_stale_state_changes(c);
    int32_t value = 0;
    const UPlug* src = c->from;
    if (src->storage) {
        switch (src->datatype) {
            case DT_ENUM: value = *static_cast<const int16_t*>(src->storage); break;
            case DT_BOOL: value = *static_cast<const uint8_t*>(src->storage); break;
            case DT_FLOAT: std::memcpy(&value, src->storage, sizeof(float)); break;
            default: break;  // text and double are copied from the source when handled
        }
    }
    queue_event(make_event(time, UET_STAT_CHANGE, state, value, c), true);
}

// ---- instances and voices ----------------------------------------------

ug_base* ug_base::create() { return new ug_base(); }

ug_base* ug_base::clone() {
    ug_base* c = create();
    init_clone(c);
    return c;
}

void ug_base::init_clone(ug_base* c) {
    ug_base* proto = get_original();
    c->next_clone_ = proto->next_clone_;
    proto->next_clone_ = c;
    c->prototype_ = proto;
    c->document_ = document_;
    c->title_ = title_;
    c->sort_order_ = sort_order_;
    c->container_ = container_;
    c->program_owner_ = program_owner_;
    c->master_ = master_;
    c->own_clock_ = master_ ? master_->master_clock() : 0;
    c->setup_from_declaration();
    for (size_t i = c->plugs_.size(); i < plugs_.size(); ++i) c->plugs_.push_back(new UPlug(c, *plugs_[i]));
    c->count_audio_pins();
    c->flags_ = (flags_ & ~(UGF_SUSPENDED | UGF_OPEN)) | UGF_CLONE;
}

void ug_base::suspend() {
    if (flags_ & UGF_NEVER_SUSPEND) return;
    master_->remove_active(this);
    flags_ |= UGF_SUSPENDED;
}

void ug_base::resume() {
    if (!(flags_ & UGF_SUSPENDED)) return;
    align_to_master_clock();
    flags_ &= ~UGF_SUSPENDED;
    if (sleeping_) {
        if (!queue_empty()) wake();
    } else {
        master_->insert_active(this);
    }
    if (static_countdown_ > 0) reset_static_countdown();
}

void ug_base::open() {
    static_countdown_ = sub_block_size();
    master_->count_open_unit();
    if (!sleeping_) master_->insert_active(this);
    for (UPlug* p : plugs_)
        if (p->buffer_binding) *p->buffer_binding = p->get_buffer();
    for (UPlug* p : plugs_) {
        for (connector* c : p->connections) {
            if (c->to != p) continue;
            const int32_t s = c->from->state > ST_ONE_OFF ? c->from->state : ST_ONE_OFF;
            queue_state_change(own_clock_, c, s);
            reserve_text_room(*c->from, *p);
            copy_plug_value(*c->from, *p);
        }
    }
    flags_ |= UGF_OPEN;
}

bool ug_base::voice_signal_test() {
    for (const UPlug* p : plugs_)
        if (p->is_input() && (p->flags & PF_VOICE_REACHED) && (p->flags & PF_VOICE_DEPENDENT)) return true;
    return false;
}

void ug_base::mark_voice_downstream() {
    if (flags_ & (UGF_MARK_DOWNSTREAM | UGF_VOICE_STOP)) return;
    flags_ |= UGF_MARK_DOWNSTREAM;
    for (UPlug* p : plugs_) {
        for (connector* c : p->connections) {
            if (c->from != p) continue;
            c->to->flags |= PF_VOICE_REACHED;
            c->to->owner->mark_voice_downstream();
        }
    }
}

void ug_base::mark_voice_upstream() {
    if (!(flags_ & UGF_MARK_DOWNSTREAM) || (flags_ & UGF_MARK_UPSTREAM)) return;
    flags_ |= UGF_MARK_UPSTREAM;
    for (UPlug* p : plugs_)
        for (connector* c : p->connections)
            if (c->to == p) c->from->owner->mark_voice_upstream();
}

void ug_base::propagate_voice_down(int32_t v) {
    if (voice_index_ == 0 || voice_index_ == v || (flags_ & UGF_VOICE_STOP)) return;
    voice_index_ = voice_index_ < 0 ? v : 0;
    for (UPlug* p : plugs_)
        for (connector* c : p->connections)
            if (c->from == p) c->to->owner->propagate_voice_down(v);
}

void ug_base::propagate_voice_up(int32_t v) {
    if (voice_index_ == 0 || voice_index_ == v || (flags_ & UGF_VOICE_STOP)) return;
    voice_index_ = voice_index_ < 0 ? v : 0;
    for (UPlug* p : plugs_)
        for (connector* c : p->connections)
            if (c->to == p && c->from->datatype != DT_MIDI) c->from->owner->propagate_voice_up(v);
}

void ug_base::count_audio_pins() {
    audio_inputs_ = audio_outputs_ = 0;
    for (UPlug* p : plugs_) {
        if (p->datatype != DT_FSAMPLE) continue;
        p->allocate_storage();
        if (p->is_input())
            ++audio_inputs_;
        else
            ++audio_outputs_;
    }
}

void ug_base::rebuild_clone_connections(const ug_base* proto, const ug_clone_map& clones) {
    auto mapped = [&clones](ug_base* u) {
        auto it = clones.find(u);
        return it == clones.end() ? u : it->second;
    };
    const int n = proto->plug_count();
    for (int i = 0; i < n; ++i) {
        const std::vector<connector*> conns = proto->get_plug(i)->connections;
        for (const connector* c : conns) {
            if (c->from->owner == proto) {
                ug_base* dest = mapped(c->to->owner);
                connect_plugs(get_plug(i), dest->get_plug(c->to->get_index()));
            } else if (!c->from->owner->has_flag(UGF_PER_VOICE)) {
                connect_plugs(c->from, get_plug(i));
            }
        }
    }
}

// ---- pins -----------------------------------------------------------------

UPlug* ug_base::get_plug(int index) const {
    if (index < 0 || index >= static_cast<int>(plugs_.size())) throw_engine_invalid_argument("pin index out of range");
    return plugs_[static_cast<size_t>(index)];
}

UPlug* ug_base::find_plug_by_name(const std::string& name) {
    for (UPlug* p : plugs_)
        if (p->declared_name == name && !p->declared_name.empty()) return p;
    return nullptr;
}

void ug_base::delete_plugs() {
    while (!plugs_.empty()) {
        UPlug* p = plugs_.back();
        p->delete_connections_of_dying_owner();
        delete p;
        plugs_.pop_back();
    }
}

InterfaceObjectArray ug_base::declared_pins() {
    InterfaceObjectArray defs;
    declare_pins(defs);
    return defs;
}

void ug_base::setup_from_declaration() {
    const InterfaceObjectArray defs = declared_pins();
    for (const InterfaceObject& d : defs) {
        if (d.get_flags() & (IO_AUTODUPLICATE | IO_DYNAMIC)) continue;
        plugs_.push_back(new UPlug(this, d));
    }
}

void ug_base::setup_from_document(CUG* doc) {
    master_ = engine_build_master();
    if (master_) own_clock_ = master_->master_clock();
    const InterfaceObjectArray defs = declared_pins();
    for (CPlug2* p : doc->pins()) {
        const uint32_t f = p->GetFlags();
        if (f & IO_DOC_ONLY) continue;
        if (f & (IO_AUTODUPLICATE | IO_DYNAMIC)) {
            if (!p->IsUnusedSpare()) plugs_.push_back(new UPlug(this, p->GetDirection(), p->GetDatatype()));
        } else if (p->pin_index() >= 0 && static_cast<size_t>(p->pin_index()) < defs.size()) {
            plugs_.push_back(new UPlug(this, defs[static_cast<size_t>(p->pin_index())]));
        }
    }
    document_ = doc;
    title_ = doc->GetName();
    count_audio_pins();
}

void ug_base::apply_document_values() {
    if (!document_) return;
    int index = 0;
    for (CPlug2* p : document_->pins()) {
        if (p->IsUnusedSpare() || (p->GetFlags() & IO_DOC_ONLY)) continue;
        if (p->NeedsDocumentValue() && index < plug_count()) plugs_[static_cast<size_t>(index)]->set_value_from_text(p->GetValueText());
        ++index;
    }
}

void ug_base::allocate_all_storage() {
    for (size_t i = plugs_.size(); i-- > 0;) plugs_[i]->allocate_storage();
}

connector* ug_base::connect_plugs(UPlug* from, UPlug* to) {
    while (from->redirect) from = from->redirect;
    while (to->redirect) to = to->redirect;
    connector* c = nullptr;
    if (to->is_array_input()) {
        // An adder reads its sources as blocks (or rings) of its own type.
        if (!can_sum_into(*from, *to)) return nullptr;
        c = new connector();
        c->connect(from, to);
        static_cast<BaseInputArray*>(to->storage)->add_source(from);
    } else {
        connector* old = nullptr;
        for (connector* k : to->connections)
            if (k->to == to) old = k;
        if (old) {
            // A second wire into one input: both feed a hidden adder. Only
            // audio and MIDI are summed; any other input keeps its first
            // source (a voice clone's copy of a control output leaves the
            // shared input to voice 0).
            UPlug* s = old->from;
            if (!can_sum_into(*s, *to) || !can_sum_into(*from, *to)) return nullptr;
            ug_container_services* box = to->owner->get_container();
            if (!box) throw_engine_invalid_argument("second wire into an input outside a container");
            old->disconnect();
            delete old;
            ug_base* adder = box->create_adder(s->datatype);
            UPlug* sum_in = adder->get_plug(1);
            connect_plugs(from, sum_in);
            connect_plugs(s, sum_in);
            to->redirect = sum_in;
            from = adder->get_plug(0);
        }
        c = new connector();
        c->connect(from, to);
        copy_plug_value(*from, *to);
    }
    if (to->datatype != DT_MIDI && to->direction != DR_PARAMETER && from->state < ST_ONE_OFF) from->state = ST_ONE_OFF;
    return c;
}

// ---- events and time --------------------------------------------------------

void ug_base::drain_midi_input(midi_input& in, int32_t channel, int32_t value) {
    const int32_t v16 = static_cast<int16_t>(value);
    while (!in.is_empty()) {
        const MidiEvent m = in.pop();
        const uint32_t status = m.word & 0xFFu;
        if (channel == -1 || static_cast<int32_t>(status & 0x0Fu) == channel || status >= 0xF0u)
            queue_event(make_event(m.time_stamp, UET_MIDI, static_cast<int32_t>(m.word), v16), true);
    }
}

void ug_base::schedule_callback(uint32_t time, ug_func function) {
    ug_event* e = make_event(time, UET_RUN_FUNCTION);
    e->set_call(this, function);
    queue_event(e, true);
}

void ug_base::queue_program_change(uint32_t time, int32_t program) {
    queue_event(make_event(time, UET_PROG_CHANGE, program), true);
}

void ug_base::reset_static_countdown() { static_countdown_ = sub_block_size(); }

void ug_base::sleep() {
    if (!queue_empty() || sleeping_) return;
    master_->remove_active(this);
    sleeping_ = 1;
}

void ug_base::sleep_routine(int, int) {
    if (can_sleep()) sleep();
}

void ug_base::remove_state_changes(const connector* c) {
    ug_event* e = head_;
    while (e) {
        ug_event* n = e->next;
        if (e->event_type == UET_STAT_CHANGE && e->payload == c) {
            unlink_event(e);
            ug_event::dispose(e);
        }
        e = n;
    }
}

// ---- panel and application --------------------------------------------------

bool ug_base::post_gui_message(int32_t code, int32_t value) {
    return master_ && master_->post_to_engine(this, code, value);
}

void ug_base::request_gui_update() {
    if (document_ && master_ && master_->application()) master_->application()->request_gui_update(document_);
}

std::string ug_base::message_title() const {
    if (document_) return title_;
    const char* mangled = typeid(*this).name();
#if defined(__GNUG__)
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status == 0 && plain) {
        std::string name(plain);
        std::free(plain);
        return name;
    }
#endif
    return mangled;
}

void ug_base::report_error(const std::string& text) {
    if (master_) master_->queue_message(message_title() + " : " + text);
}

Voice* ug_base::get_own_voice() const { return container_ ? container_->voice_at(voice_index_) : nullptr; }

namespace {
ug_base* downstream_with_document(ug_base* u, std::vector<const ug_base*>& seen) {
    for (int i = 0; i < u->plug_count(); ++i) {
        UPlug* p = u->get_plug(i);
        for (connector* c : p->connections) {
            if (c->from != p) continue;
            ug_base* d = c->to->owner;
            if (d->document()) return d;
            bool met = false;
            for (const ug_base* s : seen) met = met || s == d;
            if (met) continue;
            seen.push_back(d);
            if (ug_base* found = downstream_with_document(d, seen)) return found;
        }
    }
    return nullptr;
}
}  // namespace

ug_base* ug_base::first_downstream_with_document() {
    std::vector<const ug_base*> seen{this};
    return downstream_with_document(this, seen);
}

// ---- shared tables and engine values -----------------------------------------

LookupTable* ug_base::get_shared_table(const std::string& name, int32_t key) {
    if (!master_ || !master_->application()) throw_engine_invalid_argument("no application for shared tables");
    return master_->application()->shared_tables().get_table(name, key, false);
}

LookupTable* ug_base::get_shared_int_table(const std::string& name, int32_t key) {
    if (!master_ || !master_->application()) throw_engine_invalid_argument("no application for shared tables");
    return master_->application()->shared_tables().get_table(name, key, true);
}

const float* ug_base::get_sinc_interpolation_table() {
    LookupTable* t = get_shared_table(kSincTableName, -1);
    if (!t->is_filled()) fill_sinc_interpolation_table(*t);
    return t->float_data();
}

int ug_base::sub_block_size() const {
    if (!master_) throw_engine_invalid_argument("unit generator without an engine master");
    return master_->sub_block_size();
}

float ug_base::sample_rate() const {
    if (!master_) throw_engine_invalid_argument("unit generator without an engine master");
    return master_->sample_rate();
}
