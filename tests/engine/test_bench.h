#pragma once
// A test bench for hand-built engine graphs: a fake application, a container
// that holds and opens its units, a scripted source and a recording probe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/container_services.h"
#include "engine/engine_application.h"
#include "engine/input_array.h"
#include "engine/kv_audio_master.h"
#include "engine/lookup_registry.h"
#include "engine/midi_ring.h"
#include "engine/samp_block.h"
#include "engine/ug_base.h"

namespace bench {

class TestApplication : public engine_application {
public:
    void queue_message(const std::string& text) override { messages.push_back(text); }
    void apply_host_parameters() override { ++apply_calls; }
    void request_gui_update(CUG* document) override { gui_updates.push_back(document); }
    void post_gui_refresh(Refreshable* task) override { gui_tasks.push_back(task); }
    lookup_table_registry& shared_tables() override { return tables; }
    // Refuses blocks of `refuse_samples_from` samples or more, as a heap
    // without the memory would.
    std::unique_ptr<float[]> make_samples(size_t count) override {
        if (count >= refuse_samples_from) {
            ++samples_refused;
            return nullptr;
        }
        return engine_application::make_samples(count);
    }
    const VstTimeInfo* get_host_time_info(int32_t filter) override {
        last_filter = filter;
        return has_time ? &time : nullptr;
    }

    std::vector<std::string> messages;
    int apply_calls = 0;
    std::vector<CUG*> gui_updates;
    std::vector<Refreshable*> gui_tasks;
    lookup_table_registry tables;
    size_t refuse_samples_from = SIZE_MAX;
    int samples_refused = 0;
    bool has_time = false;
    VstTimeInfo time{};
    int32_t last_filter = 0;
};

// Input array of the test adder: the source blocks, in connection order.
class TestInputArray : public BaseInputArray {
public:
    void* source_at(int index) override { return sources[static_cast<size_t>(index)]; }
    void remove_source(connector* c) override;
    void add_source(UPlug* from) override;
    std::vector<void*> sources;
};

// Stands in for the hidden "Float Adder" / "MIDI Adder2": pin 0 "Out",
// pin 1 "In" (an input array).
class TestAdder : public ug_base {
public:
    TestAdder();
    ug_base* create() override { return new TestAdder(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void count_audio_pins() override;
    void sum(int offset, int count);

    USampBlock* out_ = nullptr;
    TestInputArray inputs_;
    int32_t datatype_ = 5;
};

// Holds units (owns them), hands out adders and the IO module, opens its
// units in the order they were added.
class TestContainer : public ug_base, public ug_container_services {
public:
    explicit TestContainer(KvAudioMaster* m);
    ~TestContainer() override;
    template <class T>
    T* add(T* u, int32_t sort_order = 0) {
        adopt(u, sort_order);
        return u;
    }
    void adopt(ug_base* u, int32_t sort_order);
    void open() override;

    ug_base* create_adder(int32_t datatype) override;
    ug_base* get_io_module() override;
    Voice* voice_at(int32_t) override { return nullptr; }
    void add_unit_generator(ug_base* unit) override { adopt(unit, 0); }

    std::vector<ug_base*> units;
    std::vector<TestAdder*> adders;
    ug_base* io_module = nullptr;
};

// One piece of a recording: a block-routine call (R), an event (E) or a
// state change at an input (S).
struct Entry {
    char kind;
    uint32_t time;   // own clock (R), event time (E, S)
    int offset;      // R: offset; E: type; S: state
    int count;       // R: count; E: parm1
    bool operator==(const Entry& o) const {
        return kind == o.kind && time == o.time && offset == o.offset && count == o.count;
    }
};
std::string to_text(const std::vector<Entry>& entries);

// Audio source whose output follows a script: at each step's sample the
// output steps to a constant (ST_ONE_OFF) or streams value + slope x k
// (ST_RUN). A constant is written for one static countdown, then it sleeps.
class ScriptedSource : public ug_base {
public:
    struct Step {
        uint32_t time;
        float value;
        int32_t state;
        float slope = 0.0f;
    };
    explicit ScriptedSource(std::vector<Step> script = {});
    ug_base* create() override { return new ScriptedSource(script_); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void next_step();
    void static_routine(int offset, int count);
    void stream_routine(int offset, int count);

    UPlug* out() const { return get_plug(0); }
    float* out_ = nullptr;
    std::vector<Step> script_;
    size_t at_ = 0;
    float value_ = 0.0f;
    float slope_ = 0.0f;
};

// Records every block-routine call, event and input state change; follows
// the module contract (stream while its input streams, else write the
// constant for one static countdown and sleep) and copies its input to its
// output, recording every sample it read with its time.
class RecordingProbe : public ug_base {
public:
    RecordingProbe();
    ug_base* create() override { return new RecordingProbe(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void handle_event(ug_event* e) override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    void on_gui_message(int32_t code, int32_t value) override;
    void stream_routine(int offset, int count);
    void static_routine(int offset, int count);
    void plain_routine(int offset, int count);  // records only
    void probe_sleep(int offset, int count);    // records (Z), then sleeps

    UPlug* in() const { return get_plug(0); }
    UPlug* out() const { return get_plug(1); }
    UPlug* level() const { return get_plug(2); }
    UPlug* midi() const { return get_plug(3); }

    float* in_ = nullptr;
    float* out_ = nullptr;
    float level_ = 0.0f;
    midi_input midi_in_;
    float constant_ = 0.0f;
    std::vector<Entry> log;
    std::vector<std::pair<uint32_t, float>> samples;
    std::vector<std::pair<int32_t, int32_t>> gui_messages;
    int sleep_calls = 0;
};

// A master, its application and a root container, ready to fill.
struct Rig {
    explicit Rig(int host_block = 16, float rate = 44100.0f, TestApplication* shared_app = nullptr);
    void open() {
        master.open(root.get());
        master.set_running(true);
    }
    TestApplication own_app;
    TestApplication& app;
    KvAudioMaster master;
    std::unique_ptr<TestContainer> root;
};

// Events of a type waiting in a queue.
int count_events(const EventProcessor& p, int32_t type);
bool in_active_list(const KvAudioMaster& m, const EventProcessor* u);

}  // namespace bench
