/*
 * Supplies small module types and documents for the document tests. Tables of pin definitions feed
 * one shared engine unit class, and a table of rows joins each type name to a function making its
 * document and one making its unit. TestTypes registers those rows in its own registry and makes
 * it the resolver of module types for as long as it lives. The container document owns its
 * children and keeps wires behind modules, an order that loading, adding and destruction all rely
 * on.
 */
#include "test_modules.h"

#include <algorithm>

#include "document/line.h"
#include "document/parameter_cug_xtra2.h"
#include "document/pin_types.h"
#include "engine/ug_base.h"

namespace doc_test {

namespace {

// The strings are borrowed, which works because the tables below are built from literals that last
// for the whole run.
struct PinDef {
    const char* name;
    int32_t direction;
    int32_t datatype;
    const char* default_text;
    const char* list;
    uint32_t flags;
};

// A unit that only declares the pins of its type.
class TestUnit : public ug_base {
public:
    explicit TestUnit(const std::vector<PinDef>* defs) : defs_(defs) {}
    // The new unit shares the table by pointer. That is sound because the tables are constants of
    // this file and outlive the units.
    ug_base* create() override { return new TestUnit(defs_); }
    // Pins are added in the order of the table, so moving a row moves the pin in the list as well.
    void declare_pins(InterfaceObjectArray& list) override {
        for (const PinDef& d : *defs_)
            pin_list_add(list, InterfaceObject(nullptr, d.name, d.direction, d.datatype, d.default_text, d.list,
                                               d.flags, "help of " + std::string(d.name)));
    }

private:
    const std::vector<PinDef>* defs_;
};

const std::vector<PinDef> kGain = {
    {"Signal", DR_IN, DT_FSAMPLE, "0", "", 0},
    {"Gain", DR_IN, DT_FSAMPLE, "5", "10,0,10,0", 0},
    {"Mode", DR_PARAMETER, DT_ENUM, "0", "Soft,Hard", 0},
    {"Out", DR_OUT, DT_FSAMPLE, "", "", 0},
};
const std::vector<PinDef> kOsc = {
    {"Pitch", DR_IN, DT_FSAMPLE, "5", "", 0},
    {"Waveform", DR_IN, DT_ENUM, "0", "Sine,Saw,Square", 0x3},
    {"Out", DR_OUT, DT_FSAMPLE, "", "", 0},
};
const std::vector<PinDef> kSwitch = {
    {"Choice", DR_IN, DT_ENUM, "0", "{AUTO}", 0x3},
    {"Spare", DR_IN, DT_FSAMPLE, "0", "", 0x4C},
    {"Out", DR_OUT, DT_FSAMPLE, "", "", 0},
};
const std::vector<PinDef> kText = {
    {"Name", DR_IN, DT_TEXT, "", "", 0},
    {"File", DR_IN, DT_TEXT, "", "wav", 0x10},
    {"Text Out", DR_OUT, DT_TEXT, "", "", 0x20},
    {"Doc Only", DR_IN, DT_TEXT, "", "", 0x400},
    {"Hidden In", DR_IN, DT_FSAMPLE, "0", "", 0x100},
    {"MIDI In", DR_IN, DT_MIDI, "", "", 0},
    {"Doc Out", DR_OUT, DT_FLOAT, "", "", 0x400},
    {"Doc Text Out", DR_OUT, DT_TEXT, "", "", 0x400},
    {"MIDI Out", DR_OUT, DT_MIDI, "", "", 0},
};
const std::vector<PinDef> kList = {
    {"Choice Out", DR_OUT, DT_ENUM, "0", "", 0},
};
const std::vector<PinDef> kChooser = {
    {"Pick", DR_IN, DT_ENUM, "0", "Low,High", 0},
    {"Pick 3", DR_IN, DT_ENUM, "0", "A,B,C", 0},
};
const std::vector<PinDef> kIOMod = {
    {"Spare", DR_CONTAINER_IO, DT_FSAMPLE, "", "", 0x4C},
};
const std::vector<PinDef> kContainer = {
    {"Spare", DR_CONTAINER_IO, DT_FSAMPLE, "", "", 0x4C},
    {"Polyphony", DR_PARAMETER, DT_ENUM, "6", "range 1,200", 0},
};
const std::vector<PinDef> kPanel = {
    {"Level", DR_IN, DT_FLOAT, "0.5", "", 0},
    {"Label", DR_IN, DT_TEXT, "", "", 0x4},
    {"Spare", DR_CONTAINER_IO, DT_FSAMPLE, "", "", 0x4C},
    {"Control", DR_IN, DT_FSAMPLE, "0", "", 0x40},
};
const std::vector<PinDef> kProgram = {
    {"Value", DR_IN, DT_FLOAT, "0", "", 0},
};

// The table is a template argument, so each one gets its own function without parameters, the form
// that the engine column of the rows takes.
template <const std::vector<PinDef>* Defs>
ug_base* make_unit() {
    return new TestUnit(Defs);
}

CDocOb* make_container(Module_Info* type) { return new TestContainerDoc(type); }

// Columns are legacy id, type name, flags, document factory and engine factory. Types are looked
// up by name, as GetIOModule does with "Test IO Mod", so a rename here has to be made there too.
const BuiltInModuleRow kTestRows[] = {
    {500, "Test Gain", 0x100, document_of<CUG>, make_unit<&kGain>},
    {501, "Test Osc", 0x100, document_of<CUG>, make_unit<&kOsc>},
    {502, "Test Switch", 0x100, document_of<CUG>, make_unit<&kSwitch>},
    {503, "Test Text", 0x100, document_of<CUG>, make_unit<&kText>},
    {504, "Test List", 0x180, document_of<TestListDoc>, make_unit<&kList>},
    {505, "Test Chooser", 0x100, document_of<CUG>, make_unit<&kChooser>},
    {506, "Test IO Mod", 0x106, document_of<CUG>, make_unit<&kIOMod>},
    {507, "Test Container", 0x103, make_container, make_unit<&kContainer>},
    {508, "Test Panel", 0x180, document_of<TestPanelDoc>, make_unit<&kPanel>},
    {509, "Test Program", 0x100, document_of<TestProgramDoc>, make_unit<&kProgram>},
};

}  // namespace

// The resolver in use is saved before the body replaces it. Objects of this type can be nested,
// provided the inner one is destroyed first.
TestTypes::TestTypes() : previous_(module_type_resolver()) {
    for (const BuiltInModuleRow& r : kTestRows)
        registry.RegisterModule(new Module_Info(r.name, "", 0, 0, r.document, r.engine, r.flags, "", r.legacy_id));
    set_module_type_resolver(&registry);
}

TestTypes::~TestTypes() {
    // If the saved resolver was the global registry, nullptr is set in place of its address; any
    // other one is put back as it was.
    set_module_type_resolver(previous_ == &GetModuleRegistry() ? nullptr : previous_);
}

// ---- container ----------------------------------------------------------------

KV_IMPLEMENT_SERIAL(TestContainerDoc, CUG, 1, false)

TestContainerDoc::~TestContainerDoc() {
    // Set before the first child goes, so the container already counts as being destroyed while
    // its children are deleted.
    mark_destroying();
    while (!children.empty()) {
        // Wires sit at the back and so are deleted before the modules they join. Each child leaves
        // the list before its deletion, so code run by its destructor does not find it there.
        CDocOb* c = children.back();
        children.pop_back();
        delete c;
    }
}

// Reads the base part, a child count and then the children. Modules go to the front and wires to
// the back: a file with A, B and wire W gives B, A, W.
void TestContainerDoc::Serialize(CArchive& ar) {
    CUG::Serialize(ar);
    const int32_t n = ar.ReadInt();
    for (int32_t i = 0; i < n; ++i) {
        bool created = false;
        CObject* o = ar.ReadObject(nullptr, &created);
        if (!o) continue;
        // An object the archive has delivered before may already have an owner. It must be
        // claimed, or two containers could delete the same child.
        if (!created && !ar.Claim(o)) throw_archive_error(CArchiveException::badIndex, "child of another object");
        auto* d = dynamic_cast<CDocOb*>(o);
        if (!d) {
            delete o;
            continue;
        }
        d->SetParent(this);
        if (dynamic_cast<CLine2*>(d))
            children.push_back(d);
        else
            children.insert(children.begin(), d);
    }
}

void TestContainerDoc::AfterLoad() {
    CUG::AfterLoad();
    // Runs from back to front, so wires come before modules. The index is checked again because a
    // child's AfterLoad may shorten the list.
    for (size_t i = children.size(); i-- > 0;)
        if (i < children.size()) children[i]->AfterLoad();
}

CDocOb* TestContainerDoc::RemoveChild(CDocOb* child) {
    // Sent while the child is still in the list. The child is not deleted: the caller gets it back
    // and owns it from here on.
    Notify(NC_CHILD_GONE, notify_arg(child));
    const auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) children.erase(it);
    return child;
}

// Takes ownership, as the destructor deletes what is in the list. The notice follows the
// insertion, so receivers find the child in place with its parent set.
CDocOb* TestContainerDoc::AddChild(CDocOb* child) {
    child->SetParent(this);
    if (dynamic_cast<CLine2*>(child))
        children.push_back(child);
    else
        children.insert(children.begin(), child);
    Notify(NC_CHILD_ADDED, notify_arg(child));
    return child;
}

CLine2* TestContainerDoc::CreateWire(CPlug2* from, CPlug2* to) {
    auto* w = new CLine2(from, to);
    AddChild(w);
    return w;
}

// Returns the first I/O module among the children and makes one if there is none, so repeated
// calls give the same module. That depends on the type's flags containing MF_IO_MODULE; without it
// each call would add another. The result is null when there is no registry or the type cannot be
// made.
CUG* TestContainerDoc::GetIOModule() {
    for (CDocOb* c : children)
        if (auto* m = dynamic_cast<CUG*>(c); m && (m->GetTypeFlags() & MF_IO_MODULE)) return m;
    if (!registry) return nullptr;
    auto* io = static_cast<CUG*>(registry->CreateModule("Test IO Mod"));
    if (io) AddChild(io);
    return io;
}

// ---- panel and program documents ---------------------------------------------

bool TestPanelDoc::DescribeFeature(int number, feature_info& info) {
    switch (number) {
        case 0:
            info.name = "Level";
            info.datatype = 6;
            info.feature = &level;
            info.control = &level_control;
            return true;
        case 1:
            info.name = "Label";
            info.datatype = 1;
            info.feature = &label;
            return true;
        case 2:
            info.name = "Count";
            info.datatype = 0;
            info.feature = &count;
            return true;
        default: return false;
    }
}

TestProgramDoc::TestProgramDoc(Module_Info* type) : CUG(type) {
    // The parameter reads and writes the program number through the two member functions, called
    // on this document. It is handed over as a unique_ptr, so the document owns it and the pointer
    // back to the document stays valid.
    add_extra_parameter(std::make_unique<parameter_cug_xtra2>(this, "Program", &TestProgramDoc::SetProgramNumber,
                                                              &TestProgramDoc::GetProgramNumber, std::string()));
}

}  // namespace doc_test
