#include "tests/demo/demo_rig.h"

#include <exception>

#include "document/container.h"
#include "document/cug.h"
#include "document/module_info.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "engine/engine_build.h"
#include "engine/ug_container.h"
#include "engine/uplug.h"
#include "engine/voice.h"
#include "tools/demo_patch/demo_patch.h"

namespace demo_test {

namespace {

constexpr const char* kMidiType = "Demo MIDI Script";
constexpr const char* kSinkType = "Demo Sink";

ug_base* make_midi() { return new notes_test::MidiScript(); }
ug_base* make_sink() { return new DemoSink(); }

// The static initialiser runs once per process, so several rigs can be made without registering
// the same types again.
void register_stand_ins() {
    static const bool done = [] {
        ModuleRegistry& r = GetModuleRegistry();
        r.RegisterModule(new Module_Info(kMidiType, "", 0, 0, nullptr, &make_midi, 0x100, "", 64001));
        r.RegisterModule(new Module_Info(kSinkType, "", 0, 0, nullptr, &make_sink, 0x100, "", 64002));
        return true;
    }();
    (void)done;
}

}  // namespace

DemoHost::DemoHost() { patch = demo_patch::write_document(GetModuleRegistry()); }

void DemoSink::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Left", DR_IN, DT_FSAMPLE, "0", "", 0, "", &in_left_));
    pin_list_add(list, InterfaceObject(nullptr, "Right", DR_IN, DT_FSAMPLE, "0", "", 0, "", &in_right_));
}

// Both sides grow together, so they keep equal lengths. Once the capacity is reached further
// samples are dropped, not treated as an error.
void DemoSink::record(int offset, int count) {
    for (int i = 0; i < count && left.size() < capacity; ++i) {
        left.push_back(in_left_[offset + i]);
        right.push_back(in_right_[offset + i]);
    }
}

DemoRig::DemoRig(int host_block, std::vector<uint8_t> document)
    : master(&app, 44100.0f, host_block),
      host(document.empty() ? demo_patch::write_document(GetModuleRegistry()) : std::move(document)),
      doc(&host) {
    register_stand_ins();
}

// The engine is closed and the master stopped before anything is freed. The document then drops
// its pointers to the engine, so that it holds none to deleted units when it is destroyed itself.
DemoRig::~DemoRig() {
    if (engine_) {
        engine_->close();
        master.set_running(false);
        if (CContainer* root = doc.root()) root->ForgetEngineObject();
        delete engine_;
    }
}

bool DemoRig::start(size_t record) {
    if (!doc.LoadEmbeddedPatch("demo.dll")) return error = "the document did not load", false;
    CContainer* root = doc.root();
    patch = doc.FirstSubContainer();
    if (!root || !patch) return error = "no patch container", false;
    // A patch without an inner container is its own voice container. With several inner containers
    // the last one is taken.
    voice = patch;
    for (CUG* m : patch->ModuleChildren())
        if (auto* c = dynamic_cast<CContainer*>(m)) voice = c;
    for (CUG* m : voice->ModuleChildren())
        if (m->GetType() && m->GetType()->GetName() == "ADSR") adsr_doc = m;
    auto* src = dynamic_cast<CUG*>(root->AddChild(GetModuleRegistry().CreateModule(kMidiType)));
    auto* out = dynamic_cast<CUG*>(root->AddChild(GetModuleRegistry().CreateModule(kSinkType)));
    if (!src || !out) return error = "stand-in modules", false;
    if (!root->CreateWire(src->FindPlug("MIDI Out"), patch->FindPlug("MIDI In")) ||
        !root->CreateWire(patch->FindPlug("Left Out"), out->FindPlug("Left")) ||
        !root->CreateWire(patch->FindPlug("Right Out"), out->FindPlug("Right")))
        return error = "the patch container's pins", false;
    try {
        // The scope covers only the building and has ended before the master opens the engine.
        EngineBuildScope scope(&master);
        engine_ = root->CreateEngineObject();
        if (!engine_) return error = "no engine object", false;
        root->PrepareEngine();
    } catch (const std::exception& e) {
        // Same order as in the destructor: the document forgets the engine first. The null pointer
        // afterwards keeps the destructor from deleting it twice.
        root->ForgetEngineObject();
        delete engine_;
        engine_ = nullptr;
        return error = e.what(), false;
    }
    midi = dynamic_cast<notes_test::MidiScript*>(src->engine_object());
    sink = dynamic_cast<DemoSink*>(out->engine_object());
    if (!midi || !sink) return error = "stand-in engine objects", false;
    // The capacity starts at 0, so without this line nothing would be recorded. Reserving up front
    // avoids reallocation while the engine runs.
    sink->capacity = record;
    sink->left.reserve(record);
    sink->right.reserve(record);
    master.open(engine_);
    master.set_running(true);
    return true;
}

ug_container* DemoRig::voice_engine() const {
    return voice ? dynamic_cast<ug_container*>(voice->engine_object()) : nullptr;
}

ug_base* DemoRig::envelope_of(int voice) const {
    ug_container* c = voice_engine();
    if (!c || !adsr_doc || voice < 0 || voice >= c->voice_count()) return nullptr;
    // Each voice has its own units, so the wanted one is recognised by its original, the engine
    // object that belongs to the document's "ADSR" module.
    for (ug_base* u : c->voice(voice)->ugs)
        if (u->get_original() == adsr_doc->engine_object()) return u;
    return nullptr;
}

float DemoRig::output_value(ug_base* u) const {
    UPlug* p = u ? u->find_plug_by_name("Signal Out") : nullptr;
    if (!p) return -1.0f;
    // The clock stands one past the last sample made, and the buffer begins at the grid start.
    // With clock 100 and grid start 96 the last sample is at index 3.
    const uint32_t at = master.master_clock() - 1u - master.grid_start();
    return p->get_buffer()[at];
}

}  // namespace demo_test
