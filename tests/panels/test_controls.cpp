/*
 * Supplies the control and program-chunk tests with module types and a patch to hold them.
 * Registering a type pairs a document factory with an engine factory, so one registry entry yields
 * both the TestControl on the document side and the unit that declares its pins. TestPatch then
 * builds children from those types, passes program changes down to them, and hands its chunk work
 * to the program chunk functions with itself as the target.
 */
#include "tests/panels/test_controls.h"

#include "document/module_info.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "document/programs/program_chunk.h"

namespace ctl_test {

// One text shared by every TestControlUnit, so a value set in one test stays for the next until it
// is set again.
std::string TestControlUnit::engine_value;

namespace {

enum Kind { kSlider, kChoice, kEntry, kMeter, kFlat };

void control_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "MIDI Controller ID", DR_PARAMETER, DT_ENUM, "-1", "", 0x1, "cc"));
    pin_list_add(list, InterfaceObject(nullptr, "Ignore Program Change", DR_PARAMETER, DT_BOOL, "0", "", 0, "ipc"));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI NRPN", DR_PARAMETER, DT_ENUM, "0", "range 0,16255", 0, "nrpn"));
}

// The factory takes no arguments, so the kind is a template argument and each kind gets a function
// of its own.
template <int K>
ug_base* make_unit() {
    return new TestControlUnit(K);
}

template <int K, int32_t Datatype, int32_t Size = CControl::kTableSize>
CDocOb* make_control(Module_Info* type) {
    return new TestControl(type, Datatype, Size);
}

}  // namespace

void TestControlUnit::declare_pins(InterfaceObjectArray& list) {
    // kMeter has no case: its row below pairs the control with TestPlainUnit, which declares the
    // input pin itself.
    switch (kind_) {
        case kSlider:
            pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, "out"));
            control_pins(list);
            pin_list_add(list, InterfaceObject(nullptr, "Appearance", DR_PARAMETER, DT_ENUM, "0", "A,B", 0, "look"));
            break;
        case kChoice:
            pin_list_add(list, InterfaceObject(nullptr, "Choice Out", DR_OUT, DT_ENUM, "0", "", 0, "out"));
            control_pins(list);
            break;
        case kEntry:
            pin_list_add(list, InterfaceObject(nullptr, "Text Out", DR_OUT, DT_TEXT, "", "", 0, "out"));
            control_pins(list);
            break;
        case kFlat:
            pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, "out"));
            control_pins(list);
            break;
    }
}

void TestPlainUnit::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal In", DR_IN, DT_FLOAT, "0", "", 0, "in"));
}

TestControl::TestControl(Module_Info* type, int32_t datatype, int32_t table_size) : CControl(type) {
    set_table_size(table_size);
    SetDatatype(datatype);
}

void register_control_types(doc_test::TestTypes& types) {
    struct Row {
        const char* name;
        DocumentFactory document;
        EngineFactory engine;
    };
    const Row rows[] = {
        {"Test Slider", make_control<kSlider, 3>, make_unit<kSlider>},
        {"Test Choice", make_control<kChoice, 0>, make_unit<kChoice>},
        {"Test Entry", make_control<kEntry, 1>, make_unit<kEntry>},
        {"Test Meter", make_control<kMeter, 3>, engine_of<TestPlainUnit>},
        {"Test Flat", make_control<kFlat, 3, 0>, make_unit<kFlat>},
    };
    // Numbers follow row order, 600 for "Test Slider" to 604 for "Test Flat"; a row put in between
    // shifts those after it.
    int32_t legacy = 600;
    for (const Row& r : rows)
        types.registry.RegisterModule(new Module_Info(r.name, "", 0, 0, r.document, r.engine, 0x180, "", legacy++));
}

// ---- patch ---------------------------------------------------------------------

TestPatch::TestPatch() {
    // Names count from 1 while indexes count from 0: index 0 is "Patch 1".
    for (int i = 0; i < kProgramCount; ++i) names.push_back("Patch " + std::to_string(i + 1));
}

TestControl* TestPatch::add_control(doc_test::TestTypes& types, const std::string& type, const std::string& title,
                                    int32_t id) {
    auto* c = types.make<TestControl>(type);
    AddChild(c);
    c->SetName(title);
    c->SetParameterId(id);
    return c;
}

TestPlainParameter* TestPatch::add_plain(const std::string& name, int32_t id) {
    auto* p = new TestPlainParameter(name);
    p->id = id;
    AddChild(p);
    return p;
}

void TestPatch::SetCurrentProgram(int32_t program) {
    if (program == current) return;
    // Set before the children are told, so a child that asks for the current program meanwhile
    // gets the new one. Children receive only the low 16 bits: 65538 reaches them as 2.
    current = program;
    for (CDocOb* c : children)
        if (auto* m = dynamic_cast<CUG*>(c)) m->SetProgram(program & 0xFFFF);
}

std::vector<generic_parameter*> TestPatch::GetProgramParameters() {
    std::vector<generic_parameter*> list;
    // Parameters come out in child order; children that are not a generic_parameter are left out.
    for (CDocOb* c : children)
        if (auto* p = dynamic_cast<generic_parameter*>(c)) list.push_back(p);
    return list;
}

int32_t TestPatch::GetChunk(void** block, bool one_program) {
    // A refusal returns 0 and leaves *block untouched.
    if (refuse_chunk) return 0;
    // The bytes stay in a member because the caller gets only a pointer to them; the next GetChunk
    // replaces them.
    chunk = MakeProgramChunk(*this, one_program);
    *block = chunk.data();
    return static_cast<int32_t>(chunk.size());
}

int32_t TestPatch::SetChunk(const void* block, int32_t size, bool one_program) {
    // A negative size is passed as 0, since a plain cast to size_t would turn -1 into a huge
    // length.
    return LoadProgramChunk(*this, block, size > 0 ? static_cast<size_t>(size) : 0, one_program) ? 1 : 0;
}

bool TestPatch::AcceptsChunk(const void* block, int32_t size, bool one_program) {
    return size > 0 && ProgramChunkFits(*this, block, static_cast<size_t>(size), one_program);
}

}  // namespace ctl_test
