#include "engine/ug_container.h"

#include <algorithm>
#include <deque>

#include "document/module_info.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "engine/input_array.h"
#include "engine/kv_audio_master.h"
#include "engine/kv_exception.h"
#include "engine/controller_sender.h"
#include "engine/note_source.h"
#include "engine/ug_control.h"
#include "engine/ug_adder.h"
#include "engine/ug_adder_midi.h"
#include "engine/ug_voice_monitor.h"
#include "engine/uplug.h"

namespace {

constexpr int32_t kUnordered = -1;
constexpr int32_t kVisiting = -2;

note_source* as_note_source(ug_base* u) { return u ? dynamic_cast<note_source*>(u) : nullptr; }

ug_base* from_registry(const char* name) {
    Module_Info* info = GetModuleRegistry().FindModule(name);
    return info ? info->CreateEngineObject() : nullptr;
}

// Each output pin from the last, each connection in list order.
template <class F>
void for_each_output_connection(ug_base* u, F f) {
    for (int i = u->plug_count() - 1; i >= 0; --i) {
        UPlug* p = u->get_plug(i);
        for (connector* c : p->connections)
            if (c->from == p && !f(c)) return;
    }
}

template <class F>
void for_each_input_connection(ug_base* u, F f) {
    for (int i = 0; i < u->plug_count(); ++i) {
        UPlug* p = u->get_plug(i);
        for (connector* c : p->connections)
            if (c->to == p && !f(c)) return;
    }
}

// The order a not yet ordered unit would get from what lies downstream:
// 0 without downstream, else 1 + the largest order found there.
int32_t downstream_value(ug_base* u, std::vector<ug_base*>& visited) {
    int32_t best = -1;
    const int32_t own = u->sort_order();
    if (own == kUnordered) {
        u->set_sort_order(kVisiting);
        visited.push_back(u);
    }
    for_each_output_connection(u, [&](connector* c) {
        ug_base* d = c->to->owner;
        const int32_t o = d->sort_order();
        if (o >= 0)
            best = std::max(best, o);
        else if (o == kUnordered)
            best = std::max(best, downstream_value(d, visited));
        return true;
    });
    return best < 0 ? 0 : best + 1;
}

int32_t order_from_downstream(ug_base* t) {
    std::vector<ug_base*> visited;
    const int32_t saved = t->sort_order();
    int32_t v = downstream_value(t, visited);
    for (ug_base* u : visited) u->set_sort_order(kUnordered);
    t->set_sort_order(saved);
    if (t->has_flag(UGF_SORT_EARLY)) v += 200;
    return v;
}

// A connection that ignores redirects (the voice monitor's taps).
void connect_direct(UPlug* from, UPlug* to) {
    auto* c = new connector();
    c->connect(from, to);
    if (to->is_array_input() && to->storage) static_cast<BaseInputArray*>(to->storage)->add_source(from);
}

}  // namespace

// ---- lookup list ------------------------------------------------------------------

ug_base* CUGLookupList::FindClone(ug_base* u) const {
    if (!u->has_flag(UGF_PER_VOICE)) return u;
    for (const two_ugs& p : *this)
        if (p.prototype == u) return p.clone;
    return nullptr;
}

// The map of the voice being cloned by the nearest container around `unit`
// that is cloning one.
CUGLookupList* ug_container::clone_map_around(const ug_base* unit) {
    for (ug_container_services* c = unit ? unit->get_container() : nullptr; c;) {
        auto* box = dynamic_cast<ug_container*>(c);
        if (!box) return nullptr;
        if (box->clones_in_progress_) return box->clones_in_progress_;
        c = box->get_container();
    }
    return nullptr;
}

const CUGLookupList* voice_clones_in_progress(const ug_base* unit) { return ug_container::clone_map_around(unit); }

void it_ug_clones::Next() {
    if (current_) current_ = current_->next_clone();
}

// ---- construction -------------------------------------------------------------------

ug_container::ug_container() { set_sleep_routine(); }

ug_container::~ug_container() { delete_voices(); }

void ug_container::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Spare", DR_CONTAINER_IO, DT_FSAMPLE, "0", "", 0x4C,
                                       "Connection to a module inside"));
    pin_list_add(list, InterfaceObject(&polyphony_, "Polyphony", DR_PARAMETER, DT_ENUM, "6", "range 1,200", 0,
                                       "Limits the number of notes you can play at once. (Changes take effect next "
                                       "time you re-start the sound)"));
    pin_list_add(list, InterfaceObject(&automation_, "MIDI Automation", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Enables Automation of incoming MIDI Controllers to Knobs. Requires 'MIDI "
                                       "Automator' module inside Container"));
    pin_list_add(list, InterfaceObject(&show_controls_, "Show Controls", DR_PARAMETER, DT_ENUM, "0",
                                       "Off,On Panel,On Module", 0, ""));
}

ug_base* ug_container::clone() {
    auto* c = static_cast<ug_container*>(ug_base::clone());
    // The voice being cloned around this container records the children's
    // clones too.
    CUGLookupList* pairs = clone_map_around(this);
    const std::vector<ug_base*> units = voice(0)->ugs;
    for (ug_base* u : units) {
        if (!u->has_flag(UGF_PER_VOICE)) continue;
        ug_base* k = u->clone();
        k->set_flag(UGF_PER_VOICE);
        c->add_to_voice(c->voice(0), k);
        if (pairs) pairs->push_back({u, k});
    }
    return c;
}

void ug_container::rebuild_clone_connections(const ug_base* prototype, const ug_clone_map& clones) {
    ug_base::rebuild_clone_connections(prototype, clones);
    const auto* proto = static_cast<const ug_container*>(prototype);
    for (ug_base* u : proto->voice(0)->ugs) {
        if (!u->has_flag(UGF_PER_VOICE)) continue;
        auto it = clones.find(u);
        if (it != clones.end()) it->second->rebuild_clone_connections(u, clones);
    }
}

// ---- services ------------------------------------------------------------------------

void ug_container::add_unit_generator(ug_base* unit) { add_to_voice(voices_.back(), unit); }

void ug_container::add_to_voice(Voice* v, ug_base* unit) {
    unit->set_container(this);
    v->add_ug(unit);
}

note_source* ug_container::voice_note_source(int32_t index) {
    Voice* v = voice_at(index);
    return v ? as_note_source(v->note_source) : nullptr;
}

Voice* ug_container::voice_at(int32_t index) {
    return index >= 0 && index < voice_count() ? voice(index) : nullptr;
}

ug_base* ug_container::get_io_module() {
    for (ug_base* u : voice(0)->ugs)
        if (u->has_flag(UGF_CONTAINER_IO)) return u;
    ug_base* io = from_registry("IO Mod");
    if (!io) {
        io = new ug_base();
        io->set_sleep_routine();
    }
    io->set_flag(UGF_CONTAINER_IO);
    io->set_master(master());
    io->set_own_clock(master() ? master()->master_clock() : 0);
    add_unit_generator(io);
    return io;
}

ug_base* ug_container::create_adder(int32_t datatype) {
    if (datatype != DT_FSAMPLE && datatype != DT_MIDI) return nullptr;
    const bool midi = datatype == DT_MIDI;
    ug_base* a = from_registry(midi ? "MIDI Adder2" : "Float Adder");
    if (!a) a = midi ? static_cast<ug_base*>(new ug_adder_midi()) : new ug_adder();
    a->set_master(master());
    a->set_own_clock(master() ? master()->master_clock() : 0);
    a->setup_from_declaration();
    add_unit_generator(a);
    a->count_audio_pins();
    return a;
}

// ---- running ----------------------------------------------------------------------------

void ug_container::open() {
    ug_base::open();
    for (Voice* v : voices_) v->activate(master());
}

void ug_container::close() {
    for (Voice* v : voices_) v->close();
    ug_base::close();
}

Voice* ug_container::add_voice_on_demand() {
    if (!as_note_source(voice(0)->note_source) || voice(0)->ugs.empty()) return nullptr;
    Voice* v = append_voice();
    clone_voice_0_into(v);
    if (has_flag(UGF_OPEN)) v->activate(master());
    return v;
}

// ---- build: joining pins and voices ---------------------------------------------------------

void ug_container::finish_build() {
    std::vector<ug_container*> inner;
    for (Voice* v : voices_)
        for (ug_base* u : v->ugs)
            if (auto* c = dynamic_cast<ug_container*>(u)) inner.push_back(c);
    for (ug_container* c : inner) c->finish_build();
    prepare_voices();
    for (UPlug* p : plugs_) {
        UPlug* q = p->partner;
        if (!q || !p->is_connected() || !q->is_connected()) continue;
        UPlug* outer = p->direction == DR_OUT ? p : q;  // the pin whose wires move
        UPlug* fed = p->direction == DR_OUT ? q : p;    // the pin whose first wire is the source
        connector* first = fed->connections.front();
        UPlug* source = first->from;
        outer->redirect = source;
        first->disconnect();
        delete first;
        outer->reroute_connections();
    }
}

void ug_container::prepare_voices() {
    const int32_t given = prepare_voice_0();
    Voice* v0 = voice(0);
    note_source* ns = as_note_source(v0->note_source);
    if (!ns || ns->uses_cloned_voices()) return;
    auto grow_to = [&](int32_t index) {
        while (voice_count() <= index) {
            Voice* nv = append_voice();
            nv->note_source = v0->note_source;
            nv->note = static_cast<int16_t>(nv->voice_index);
        }
    };
    const std::vector<ug_base*> units = v0->ugs;
    for (ug_base* u : units) {
        const int32_t target = u->voice_index();
        if (target <= 0) continue;
        grow_to(target);
        v0->remove_ug(u);
        voice(target)->ugs.push_back(u);
    }
    // Every voice number given gets its voice, also one whose modules are
    // all shared: it keeps its own note, so its note off finds it.
    grow_to(given);
    for (int i = voice_count() - 1; i >= 1; --i) attach_voice_monitor(voice(i));
}

int32_t ug_container::prepare_voice_0() {
    Voice* v0 = voice(0);
    ug_base* source = v0->note_source;
    note_source* ns = as_note_source(source);
    if (!ns) return 0;
    source->mark_voice_downstream();
    const std::vector<ug_base*> units = v0->ugs;
    if (ns->uses_cloned_voices()) {
        for (ug_base* u : units)
            if (u->voice_signal_test()) u->mark_voice_upstream();
        for (ug_base* u : units)
            if (u->has_flag(UGF_MARK_DOWNSTREAM) && u->has_flag(UGF_MARK_UPSTREAM)) u->set_flag(UGF_PER_VOICE);
        insert_voice_combiners();
        attach_voice_monitor(v0);
        return 0;
    }
    source->set_voice_index(0);
    const int32_t given = ns->assign_voices();
    for (ug_base* u : units) {
        const int32_t a = u->voice_index();
        if (a <= 0) continue;
        u->set_voice_index(-1);
        u->propagate_voice_up(a);
    }
    for (ug_base* u : units)
        if (u->voice_index() > 0) u->set_flag(UGF_PER_VOICE);
    return given;
}

void ug_container::insert_voice_combiners() {
    const std::vector<ug_base*> units = voice(0)->ugs;
    for (ug_base* u : units) {
        if (!u->has_flag(UGF_PER_VOICE)) continue;
        for (int i = 0; i < u->plug_count(); ++i) {
            UPlug* out = u->get_plug(i);
            if (out->is_input()) continue;
            if (out->datatype != DT_FSAMPLE && out->datatype != DT_MIDI) continue;
            const std::vector<connector*> conns = out->connections;
            for (connector* c : conns) {
                if (c->from != out) continue;
                UPlug* shared = c->to;
                if (shared->owner->has_flag(UGF_PER_VOICE) || shared->is_array_input()) continue;
                // Any other input keeps voice 0's wire alone.
                if (!can_sum_into(*out, *shared)) continue;
                c->disconnect();
                delete c;
                ug_base* adder = create_adder(out->datatype);
                connect_plugs(out, adder->get_plug(1));
                connect_plugs(adder->get_plug(0), shared);
                if (shared->owner->has_flag(UGF_DISPLAY)) adder->set_flag(UGF_DISPLAY);
                shared->redirect = adder->get_plug(1);
                adder->set_flag(UGF_VOICE_STOP);
            }
        }
    }
}

void ug_container::attach_voice_monitor(Voice* v) {
    const std::vector<ug_base*> units = v->ugs;
    for (ug_base* u : units) {
        if (!u->has_flag(UGF_PER_VOICE)) continue;
        for (int i = 0; i < u->plug_count(); ++i) {
            UPlug* out = u->get_plug(i);
            if (out->is_input() || out->datatype != DT_FSAMPLE || out->connections.empty()) continue;
            for (size_t k = out->connections.size(); k-- > 0;) {
                connector* c = out->connections[k];
                if (c->from != out) continue;
                ug_base* dest = c->to->owner;
                if (dest->has_flag(UGF_PER_VOICE) || dest->has_flag(UGF_DISPLAY)) continue;
                if (!v->monitor) {
                    ug_base* made = from_registry("VoiceMonitor");
                    auto* m = dynamic_cast<ug_voice_monitor*>(made);
                    if (!m) {
                        delete made;
                        m = new ug_voice_monitor();
                    }
                    m->set_master(master());
                    m->set_own_clock(master() ? master()->master_clock() : 0);
                    m->setup_from_declaration();
                    m->count_audio_pins();
                    m->set_voice(v);
                    auto* box = v->note_source ? dynamic_cast<ug_container*>(v->note_source->get_container()) : nullptr;
                    (box ? box : this)->add_to_voice(v, m);
                    m->set_flag(UGF_PER_VOICE);
                    v->monitor = m;
                }
                connect_direct(out, v->monitor->get_plug(1));
                break;
            }
        }
    }
}

// ---- build: order -----------------------------------------------------------------------------

void ug_container::collect_units(std::vector<ug_base*>& all) {
    for (Voice* v : voices_) {
        for (ug_base* u : v->ugs) {
            if (auto* c = dynamic_cast<ug_container*>(u)) c->collect_units(all);
            all.push_back(u);
        }
    }
}

void ug_container::order_pass() {
    std::vector<ug_base*> all;
    collect_units(all);
    std::deque<ug_base*> pending;

    // Sources of u not yet ordered join the queue; an ordered source below
    // `floor` is a feedback path. The start unit's check stops at that
    // source; an upstream unit's examines every source first and names the
    // last ordered one.
    auto check_sources = [&pending](ug_base* u, int32_t floor, bool at_once) {
        int32_t lowest = 99999;
        ug_base* last_ordered = nullptr;
        for_each_input_connection(u, [&](connector* c) {
            ug_base* s = c->from->owner;
            if (s == u) throw KvException(KvException::kFeedback, u, u);
            const int32_t o = s->sort_order();
            if (o == kUnordered) {
                s->set_sort_order(kVisiting);
                pending.push_back(s);
            } else if (o >= 0) {
                lowest = std::min(lowest, o);
                last_ordered = s;
                if (at_once && lowest < floor) throw KvException(KvException::kFeedback, u, s);
            }
            return true;
        });
        if (lowest < floor) throw KvException(KvException::kFeedback, u, last_ordered);
    };

    auto order_upstream = [&](ug_base* u) -> bool {
        if (u->sort_order() >= 0) return true;
        bool blocked = false;
        int32_t best = -1;
        for_each_output_connection(u, [&](connector* c) {
            if (c->to->owner == u) return true;  // a self wire: check_sources raises it
            const int32_t o = c->to->owner->sort_order();
            if (o < 0) {
                blocked = true;
                return false;
            }
            best = std::max(best, o);
            return true;
        });
        if (blocked) return false;
        int32_t order = best < 0 ? 3 : best + 4;
        if (u->has_flag(UGF_SORT_EARLY)) order += 200;
        u->set_sort_order(order);
        check_sources(u, order, false);
        return true;
    };

    size_t front = 0;
    for (;;) {
        while (front < all.size() && all[front]->sort_order() >= 0) ++front;
        if (front == all.size()) break;
        ug_base* s = all[front];
        // Downstream to a unit without unordered destinations.
        std::vector<ug_base*> walked;
        ug_base* t = s;
        for (;;) {
            ug_base* next = nullptr;
            for_each_output_connection(t, [&](connector* c) {
                if (c->to->owner->sort_order() == kUnordered && c->to->owner != t) {
                    next = c->to->owner;
                    return false;
                }
                return true;
            });
            if (!next) break;
            t->set_sort_order(kVisiting);
            walked.push_back(t);
            t = next;
        }
        for (ug_base* u : walked) u->set_sort_order(kUnordered);
        const int32_t order = order_from_downstream(t);
        t->set_sort_order(order);
        check_sources(t, order, true);
        while (!pending.empty()) {
            ug_base* u = pending.front();
            pending.pop_front();
            u->set_sort_order(kUnordered);
            order_upstream(u);  // stays unordered when it cannot be ordered yet
        }
    }
}

// ---- build: cloning ----------------------------------------------------------------------------

void ug_container::clone_voices() {
    for (int i = voice_count() - 1; i >= 0; --i) {
        Voice* v = voice(i);
        std::vector<ug_base*> sorted;
        sorted.reserve(v->ugs.size());
        for (ug_base* u : v->ugs) {
            auto at = std::find_if(sorted.begin(), sorted.end(),
                                   [u](const ug_base* o) { return o->sort_order() >= u->sort_order(); });
            sorted.insert(at, u);
        }
        v->ugs.swap(sorted);
        for (ug_base* u : v->ugs)
            if (auto* c = dynamic_cast<ug_container*>(u)) c->clone_voices();
    }
    note_source* ns = as_note_source(voice(0)->note_source);
    if (!ns) return;
    if (ns->uses_cloned_voices())
        for (int j = 1; j < polyphony_; ++j) clone_voice_0_into(append_voice());
    make_event_pool(64 + 8 * static_cast<size_t>(std::max<int>(polyphony_, voice_count())),
                    master_ ? &master_->event_pool() : nullptr);
}

void ug_container::clone_voice_0_into(Voice* v) {
    CUGLookupList pairs;
    {
        // The map is this call's; the one before it comes back however the
        // cloning ends.
        struct Restore {
            CUGLookupList*& slot;
            CUGLookupList* before;
            ~Restore() { slot = before; }
        } restore{clones_in_progress_, clones_in_progress_};
        clones_in_progress_ = &pairs;
        const std::vector<ug_base*> units = voice(0)->ugs;
        for (ug_base* u : units) {
            if (!u->has_flag(UGF_PER_VOICE)) continue;
            ug_base* k = u->clone();
            k->set_flag(UGF_PER_VOICE);
            add_to_voice(v, k);
            pairs.push_back({u, k});
        }
    }
    ug_clone_map map;
    for (const two_ugs& p : pairs) map[p.prototype] = p.clone;
    for (const two_ugs& p : pairs) p.clone->rebuild_clone_connections(p.prototype, map);
    if (ug_voice_monitor* m = voice(0)->monitor) {
        auto it = map.find(m);
        if (it != map.end()) v->monitor = static_cast<ug_voice_monitor*>(it->second);
    }
}

// ---- MIDI controllers ------------------------------------------------------------------------------

void ug_container::dispatch_midi_controller(uint32_t time, int32_t controller, uint16_t rpn, uint16_t nrpn,
                                            float value) {
    if (automation_) lists_.dispatch(time, controller, rpn, nrpn, value);
}

void ug_container::transmit_controller(uint32_t time, ug_control* control) {
    if (!automator_ || !automation_ || !control) return;
    if (auto* out = dynamic_cast<controller_sender*>(automator_out_))
        out->send_controller(time, control->get_controller_id(), control->get_nrpn(), control->get_normalised());
}
