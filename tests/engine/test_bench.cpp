#include "test_bench.h"

#include <algorithm>
#include <sstream>

#include "document/pin_types.h"

namespace bench {

void TestInputArray::add_source(UPlug* from) {
    // The storage pointer is copied now, so the source pin must already have its buffer. The two
    // lists run in parallel, with one state per source.
    sources.push_back(from->storage);
    states.push_back(ST_STOP);
}

void TestInputArray::remove_source(connector* c) {
    // The search runs from the back and removes one entry, so if a source was added twice the
    // earlier one stays. An unknown source changes nothing.
    for (size_t i = sources.size(); i-- > 0;) {
        if (sources[i] == c->from->storage) {
            sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
            states.erase(states.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

TestAdder::TestAdder() { set_block_routine(&TestAdder::sum); }

void TestAdder::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(&inputs_, "In", DR_IN, DT_FSAMPLE, "0", "", 0x280, ""));
}

void TestAdder::count_audio_pins() {
    get_plug(0)->allocate_storage();
    out_ = get_plug(0)->get_sample_block();
    // The input pin's storage is the array of sources itself, not a sample block, which lets sum()
    // reach each source separately. Pins 0 and 1 follow the order in declare_pins().
    get_plug(1)->storage = &inputs_;
}

void TestAdder::sum(int offset, int count) {
    for (int i = offset; i < offset + count; ++i) {
        // Starting from zero on each sample means an adder without sources writes silence.
        float s = 0.0f;
        for (void* src : inputs_.sources) s += static_cast<USampBlock*>(src)->get(i);
        out_->set(i, s);
    }
}

TestContainer::TestContainer(KvAudioMaster* m) {
    set_master(m);
    set_sleep_routine();
}

TestContainer::~TestContainer() {
    // Adders and the I/O module are in this list too, since both go through adopt(), so they must
    // not be deleted anywhere else.
    for (size_t i = units.size(); i-- > 0;) delete units[i];
}

void TestContainer::adopt(ug_base* u, int32_t sort_order) {
    u->set_master(master());
    u->set_container(this);
    u->set_sort_order(sort_order);
    // A unit that already has pins keeps them. For a new one the pins must exist before
    // count_audio_pins(), which may fetch them by index as TestAdder does.
    if (u->plug_count() == 0) {
        u->setup_from_declaration();
        u->count_audio_pins();
    }
    units.push_back(u);
}

void TestContainer::open() {
    ug_base::open();
    for (ug_base* u : units) {
        u->set_master(master());
        u->open();
    }
}

ug_base* TestContainer::create_adder(int32_t datatype) {
    auto* a = new TestAdder();
    a->datatype_ = datatype;
    adopt(a, 0);
    adders.push_back(a);
    return a;
}

ug_base* TestContainer::get_io_module() {
    // Created on first request; later calls return the same unit.
    if (!io_module) {
        io_module = new ug_base();
        io_module->set_flag(UGF_CONTAINER_IO);
        io_module->set_sleep_routine();
        adopt(io_module, 1000);
    }
    return io_module;
}

std::string to_text(const std::vector<Entry>& entries) {
    std::ostringstream s;
    for (const Entry& e : entries) {
        s << e.kind << e.time;
        // Entry reuses its last two fields by kind: a pass {'R', 16, 0, 16} prints as "R16:0+16 ",
        // an event of type 200 with parm1 1000 as "E16:t200/1000 ", and a change to state 2 as
        // "S16:2 ". Kind Z prints only its time. Expected texts must include the trailing space.
        if (e.kind == 'R') s << ":" << e.offset << "+" << e.count;
        if (e.kind == 'E') s << ":t" << e.offset << "/" << e.count;
        if (e.kind == 'S') s << ":" << e.offset;
        s << " ";
    }
    return s.str();
}

// ---- scripted source ------------------------------------------------------

ScriptedSource::ScriptedSource(std::vector<Step> script) : script_(std::move(script)) {
    set_block_routine(&ScriptedSource::static_routine);
}

void ScriptedSource::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
}

void ScriptedSource::open() {
    ug_base::open();
    at_ = 0;
    // Only one step is pending at a time, because next_step() schedules its successor. The script
    // therefore has to be in order of time.
    if (!script_.empty()) schedule_callback(script_[0].time, &ScriptedSource::next_step);
}

void ScriptedSource::next_step() {
    const Step s = script_[at_++];
    value_ = s.value;
    slope_ = s.slope;
    if (s.state == ST_RUN) {
        set_block_routine(&ScriptedSource::stream_routine);
        out()->set_pin_state(own_clock(), ST_RUN);
    } else {
        // The countdown restarts with each constant step, so the new value is written for a while
        // before static_routine() puts the unit to sleep. Any state other than ST_RUN takes this
        // branch and is announced as ST_ONE_OFF.
        reset_static_countdown();
        set_block_routine(&ScriptedSource::static_routine);
        out()->set_pin_state(own_clock(), ST_ONE_OFF);
    }
    if (at_ < script_.size()) schedule_callback(script_[at_].time, &ScriptedSource::next_step);
}

void ScriptedSource::static_routine(int offset, int count) {
    for (int i = 0; i < count; ++i) out_[offset + i] = value_;
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

void ScriptedSource::stream_routine(int offset, int count) {
    for (int i = 0; i < count; ++i) {
        out_[offset + i] = value_;
        // The slope is added after the write, so the step's own value comes first: value 1 and
        // slope 0.5 give 1, 1.5, 2. The sum carries over into the next pass.
        value_ += slope_;
    }
}

// ---- recording probe ------------------------------------------------------

RecordingProbe::RecordingProbe() {
    set_block_routine(&RecordingProbe::plain_routine);
    log.reserve(256);
    samples.reserve(4096);
}

void RecordingProbe::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "In", DR_IN, DT_FSAMPLE, "0", "", 0, "", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&level_, "Level", DR_IN, DT_FLOAT, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "0", "", 0, ""));
}

void RecordingProbe::handle_event(ug_event* e) {
    // Logged before the base class acts, so the event stands ahead of any entries its handling
    // causes.
    log.push_back({'E', e->time_stamp, e->event_type, e->parm1});
    ug_base::handle_event(e);
}

void RecordingProbe::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    log.push_back({'S', time, state, 0});
    // Changes on the other inputs are logged, but only the audio input may switch the routine.
    if (c->to != in()) return;
    if (state == ST_RUN) {
        set_block_routine(&RecordingProbe::stream_routine);
        out()->set_pin_state(time, ST_RUN);
    } else {
        // The value is taken once, at the change, and repeated by static_routine() without looking
        // at the input again.
        constant_ = in()->get_value();
        reset_static_countdown();
        set_block_routine(&RecordingProbe::static_routine);
        out()->set_pin_state(time, ST_ONE_OFF);
    }
}

void RecordingProbe::on_gui_message(int32_t code, int32_t value) {
    gui_messages.emplace_back(code, value);
    ug_base::on_gui_message(code, value);
}

// In use until the first state change on the audio input; it logs the pass but writes no output
// and records no samples.
void RecordingProbe::plain_routine(int offset, int count) { log.push_back({'R', own_clock(), offset, count}); }

void RecordingProbe::stream_routine(int offset, int count) {
    log.push_back({'R', own_clock(), offset, count});
    for (int i = 0; i < count; ++i) {
        const float v = in_ ? in_[offset + i] : 0.0f;
        out_[offset + i] = v;
        // Samples are stored under absolute time, so tests need not know how the passes were
        // split.
        samples.emplace_back(own_clock() + static_cast<uint32_t>(i), v);
    }
}

void RecordingProbe::static_routine(int offset, int count) {
    log.push_back({'R', own_clock(), offset, count});
    for (int i = 0; i < count; ++i) {
        out_[offset + i] = constant_;
        samples.emplace_back(own_clock() + static_cast<uint32_t>(i), constant_);
    }
    static_countdown_ -= count;
    // Switching to probe_sleep() instead of sleeping directly lets the log and sleep_calls show
    // each sleeping pass before the engine's own routine runs.
    if (static_countdown_ <= 0) set_block_routine(&RecordingProbe::probe_sleep);
}

void RecordingProbe::probe_sleep(int offset, int count) {
    log.push_back({'Z', own_clock(), offset, count});
    ++sleep_calls;
    sleep_routine(offset, count);
}

// Given an application, the rig only refers to it, so it must outlive the rig, and rigs given the
// same one share its tables. Otherwise the rig uses its own.
Rig::Rig(int host_block, float rate, TestApplication* shared_app)
    : app(shared_app ? *shared_app : own_app),
      master(&app, rate, host_block),
      root(std::make_unique<TestContainer>(&master)) {}

int count_events(const EventProcessor& p, int32_t type) {
    // Walks the events still queued, so those already handled are not counted.
    int n = 0;
    for (const ug_event* e = p.first_event(); e; e = e->next) n += e->event_type == type ? 1 : 0;
    return n;
}

bool in_active_list(const KvAudioMaster& m, const EventProcessor* u) {
    // Matches by address along the master's linked list; an empty list gives false.
    for (const EventProcessor* a = m.active_head(); a; a = a->next_active())
        if (a == u) return true;
    return false;
}

}  // namespace bench
