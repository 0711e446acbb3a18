// The container module document: its stored fields by file version, the
// order of its children, and the guards of insertion and copying.
#include <gtest/gtest.h>

#include <memory>

#include "common/enum_list.h"
#include "document/archive/archive_exception.h"
#include "document/archive/byte_source.h"
#include "document/container.h"
#include "document/line.h"
#include "document/load_version.h"
#include "document/panel_box.h"
#include "document/plug.h"
#include "gui/skins/skin_info.h"
#include "test_modules.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/patch_writer.h"
#include "tools/writers/skin_writer.h"

namespace container_test {

using namespace doc_test;

namespace {

std::unique_ptr<CContainer> read_container(const ArchiveBuilder& b, bool after_load = true) {
    LoadVersionScope version(b.file_version());
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    CContainer* c = nullptr;
    ar >> c;
    std::unique_ptr<CContainer> owned(c);
    if (c && after_load) c->AfterLoad();
    return owned;
}

}  // namespace

// One container of two modules and a wire, written at each version.
TEST(ContainerDocument, StoredFieldsByFileVersion) {
    struct Case {
        int32_t version;
        const char* stored_type;
        bool origins, skin, programs, panel_rect;
    };
    const Case cases[] = {
        {9, "Container", false, false, false, false},
        {49, "Container", true, true, false, false},
        {94810, "Test Container", true, true, true, false},
        {94994, "Container", true, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        TestTypes types;
        MessageRecorder messages;  // modules of very old files load inert
        ScopedSkinManager skins;
        skins.Read({SkinFields{"default"}, SkinFields{"Blue"}});
        PatchWriter w(types.registry);
        PatchWriter::Module& box = w.container(k.stored_type);
        PatchWriter::Module& x = w.module("Test Gain");
        PatchWriter::Module& y = w.module("Test Osc");
        x.title = "X";
        y.title = "Y";
        PatchWriter::Wire& wire = w.connect(y.pin("Out"), x.pin("Signal"));
        box.box->modules = {&x, &y};
        box.box->wires = {&wire};
        box.box->panel_rect = {1, 2, 3, 4};
        box.box->panel_window = {5, 6, 7, 8};
        box.box->structure_window = {9, 10, 11, 12};
        box.box->panel_origin[0] = 13;
        box.box->structure_origin[1] = 16;
        box.box->open_windows = 0x80;
        box.box->skin = "Blue";
        box.box->program_names[3] = "Strings";
        box.box->current_program = 3;
        box.box->spare_hidden = true;
        ArchiveBuilder b;
        b.set_file_version(k.version);
        w.write(b, box);

        std::unique_ptr<CContainer> c = read_container(b, false);
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->GetType());
        EXPECT_EQ(c->GetType()->GetName(), "Container");
        // Modules go to the front as they are read, wires to the end.
        ASSERT_EQ(c->children().size(), 3u);
        auto* first = dynamic_cast<CUG*>(c->children()[0]);
        auto* second = dynamic_cast<CUG*>(c->children()[1]);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetName(), "Y");
        EXPECT_EQ(second->GetName(), "X");
        EXPECT_TRUE(dynamic_cast<CLine2*>(c->children()[2]));
        for (CDocOb* child : c->children()) EXPECT_EQ(child->GetParent(), c.get());
        {
            LoadVersionScope version(k.version);
            c->AfterLoad();  // files before 36 keep their wires in the document's list, not in pins
        }

        EXPECT_EQ(c->GetViewWindowRect(VIEW_PANEL), (KvRect{5, 6, 7, 8}));
        EXPECT_EQ(c->GetViewWindowRect(VIEW_STRUCTURE), (KvRect{9, 10, 11, 12}));
        EXPECT_EQ(c->GetViewOrigin(VIEW_PANEL).x, k.origins ? 13 : 0);
        EXPECT_EQ(c->GetViewOrigin(VIEW_STRUCTURE).y, k.origins ? 16 : 0);
        EXPECT_EQ(c->open_windows(), 0x80u);
        ASSERT_TRUE(c->GetSkin());
        EXPECT_EQ(c->GetSkin()->name(), k.skin ? "Blue" : "default");
        ASSERT_EQ(c->program_names().size(), 128u);
        EXPECT_EQ(c->GetCurrentProgram(), k.programs ? 3 : 0);
        EXPECT_EQ(c->GetProgramName(3), k.programs ? "Strings" : "");
        EXPECT_EQ(c->GetProgramName(0), k.programs ? "Patch 1" : "");
        EXPECT_EQ(c->GetRect(VIEW_PANEL), k.panel_rect ? (KvRect{1, 2, 3, 4}) : (KvRect{0, 0, 0, 0}));
        EXPECT_EQ(c->spare_pin_hidden(), k.panel_rect);
        ASSERT_TRUE(c->FindPlug("Spare"));
        EXPECT_EQ(c->FindPlug("Spare")->hidden(), k.panel_rect);
    }
}

// A damaged file: a short name list and a program out of range, a child
// that is the container itself.
TEST(ContainerDocument, DamagedProgramFieldsAndSelfReference) {
    TestTypes types;
    PatchWriter w(types.registry);
    PatchWriter::Module& box = w.container();
    box.box->program_names = {"A", "B", "C"};
    box.box->current_program = 300;
    ArchiveBuilder b;
    b.set_file_version(94994);
    w.write(b, box);
    std::unique_ptr<CContainer> c = read_container(b);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->program_names().size(), 128u);
    EXPECT_EQ(c->GetProgramName(2), "C");
    EXPECT_EQ(c->GetProgramName(127), "");
    EXPECT_EQ(c->GetCurrentProgram(), 0);
    EXPECT_NO_THROW(c->GetCurrentProgramName());

    // The container lists itself among its children.
    ArchiveBuilder s;
    s.set_file_version(94994);
    const int self = s.object("CContainer");
    s.doc_ob(DocObFields("Container"));
    s.count(0).text("Box").i16(0).rect(0, 0, 20, 20);
    s.dword(1).ref(self);
    s.rect(0, 0, 0, 0).rect(0, 0, 1, 1).rect(0, 0, 1, 1).i32(0).i32(0).i32(0).i32(0).dword(0).text("default");
    s.strings({}).i32(0).byte(0);
    std::unique_ptr<CContainer> looped = read_container(s);
    ASSERT_TRUE(looped);
    EXPECT_TRUE(looped->children().empty());
}

TEST(ContainerDocument, InsertChildRefusesOwnedObjectsItselfAndAncestors) {
    TestTypes types;
    std::unique_ptr<CContainer> top(types.make<CContainer>("Container"));
    auto* mid = static_cast<CContainer*>(top->AddChild(types.make<CContainer>("Container")));
    ASSERT_TRUE(mid);
    std::unique_ptr<CUG> loose(types.make("Test Gain"));
    const size_t top_children = top->children().size();
    EXPECT_EQ(mid->AddChild(top.get()), nullptr) << "an ancestor";
    EXPECT_EQ(mid->AddChild(mid), nullptr) << "itself";
    ASSERT_EQ(mid->AddChild(loose.get()), loose.get());
    EXPECT_EQ(top->AddChild(loose.get()), nullptr) << "it has a parent";
    EXPECT_EQ(top->children().size(), top_children);
    mid->RemoveChild(loose.get());
    loose->SetParent(nullptr);
}

TEST(ContainerDocument, CopyGivesTheParentsBackOnEveryExit) {
    TestTypes types;
    MessageRecorder messages;
    std::unique_ptr<CContainer> top(types.make<CContainer>("Container"));
    CUG* a = static_cast<CUG*>(top->AddChild(types.make("Test Gain")));
    CUG* io = static_cast<CUG*>(top->AddChild(types.make("Test IO Mod")));
    io->SetSelected(true, false);
    EXPECT_FALSE(top->Copy());
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Can't Copy (or Cut) an 'IO Module'. Please un-select it and try again");
    io->SetSelected(false, false);
    a->SetSelected(true, false);
    // The document classes are read-only: the write ends with the archive's
    // error, and the selected child is back in its container.
    EXPECT_THROW(top->Copy(), CArchiveException);
    EXPECT_EQ(a->GetParent(), top.get());
    EXPECT_EQ(io->GetParent(), top.get());
    EXPECT_FALSE(top->IsInSelection()) << "the copy root";
}

TEST(ContainerDocument, ProgramsAndShowControls) {
    TestTypes types;
    std::unique_ptr<CContainer> top(types.make<CContainer>("Container"));
    EXPECT_EQ(top->GetProgramName(0), "Patch 1");
    EXPECT_EQ(top->GetProgramName(127), "Patch 128");
    generic_parameter* program = top->FindParameter("Program", false);
    ASSERT_TRUE(program);
    program->SetValueText("5");
    EXPECT_EQ(top->GetCurrentProgram(), 5);
    top->FindParameter("Program Name", false)->SetValueText("Lead");
    EXPECT_EQ(top->GetProgramName(5), "Lead");
    EXPECT_EQ(top->GetProgramName(4), "Patch 5");
    top->CopyProgram(3, 4);
    EXPECT_EQ(top->GetProgramName(3), "(Copy 1) Lead");
    EXPECT_EQ(top->GetProgramName(4), "(Copy 2) Lead");
    // "Show Controls" Off: a program change from the parent does nothing.
    top->SetProgram(9);
    EXPECT_EQ(top->GetCurrentProgram(), 5);
    top->FindPlug("Show Controls")->SetValueText("1");
    EXPECT_TRUE(top->ShowControlsOn());
    top->SetProgram(9);
    EXPECT_EQ(top->GetCurrentProgram(), 9);
    EXPECT_THROW(top->GetProgramName(128), std::invalid_argument);
}

// Copying program 0 over programs 0 and 1 renames program 0 first; the
// copy in program 1 takes that new name.
TEST(ContainerDocument, CopyProgramOverTheCurrentProgramReadsItsNewName) {
    TestTypes types;
    std::unique_ptr<CContainer> top(types.make<CContainer>("Container"));
    top->CopyProgram(0, 1);
    EXPECT_EQ(top->GetProgramName(0), "(Copy 1) Patch 1");
    EXPECT_EQ(top->GetProgramName(1), "(Copy 2) (Copy 1) Patch 1");
    EXPECT_EQ(top->GetProgramName(2), "Patch 3");
}

// "Program" is held to the 128 programs, so the current name can always be
// read; "Program Name" lists every name as one entry of its own value.
TEST(ContainerDocument, ProgramIsHeldToItsRangeAndNamesAreListedOneEntryEach) {
    TestTypes types;
    std::unique_ptr<CContainer> top(types.make<CContainer>("Container"));
    generic_parameter* program = top->FindParameter("Program", false);
    generic_parameter* name = top->FindParameter("Program Name", false);
    ASSERT_TRUE(program && name);
    const struct {
        const char* text;
        int32_t current;
    } programs[] = {{"7", 7}, {"128", 127}, {"-1", 0}, {"99999999999", 127}, {"x", 0}, {"127", 127}};
    for (const auto& c : programs) {
        program->SetValueText(c.text);
        EXPECT_EQ(top->GetCurrentProgram(), c.current) << c.text;
        EXPECT_EQ(name->GetValueText(), top->GetProgramName(c.current)) << c.text;
    }
    const std::string names[] = {"range 1,5", "Bass, Deep", "a=b", "", "Plain"};
    for (int32_t i = 0; i < 5; ++i) top->SetProgramName(i, names[i]);
    EnumListWalker w(name->GetListText());
    std::vector<enum_entry> entries;
    for (w.first(); !w.done(); w.next()) entries.push_back(w.current());
    EXPECT_FALSE(w.is_range());
    ASSERT_EQ(entries.size(), 128u);
    for (int32_t i = 0; i < 128; ++i) EXPECT_EQ(entries[static_cast<size_t>(i)].value, i) << i;
    const char* shown[] = {"range 1;5", "Bass; Deep", "a:b", "", "Plain"};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(entries[static_cast<size_t>(i)].text, shown[i]) << i;
    EXPECT_EQ(entries[127].text, "Patch 128");
}

// Containers are stored with a versionable schema: older schema numbers are
// read like the current one.
TEST(ContainerDocument, AnyStoredSchemaIsAccepted) {
    for (int schema : {90, 95, 1}) {
        TestTypes types;
        PatchWriter w(types.registry);
        PatchWriter::Module& box = w.container();
        box.title = "Old";
        ArchiveBuilder b;
        b.set_file_version(94994);
        w.write(b, box);
        std::vector<uint8_t> bytes = b.bytes();
        ASSERT_EQ(bytes[0], 0xFF);  // a new-class tag, then the schema word
        bytes[2] = static_cast<uint8_t>(schema);
        bytes[3] = 0;
        MemorySource src(bytes.data(), bytes.size());
        CArchive ar(src);
        std::unique_ptr<CContainer> c;
        ASSERT_NO_THROW(c.reset(ar.ReadObjectOf<CContainer>())) << schema;
        ASSERT_TRUE(c);
        EXPECT_EQ(c->GetName(), "Old");
    }
}

// A damaged child list: a pin stored as a child, then a wire that refers
// back to it. The pin is no child; it stays alive for the wire's read and
// goes with the archive.
TEST(ContainerDocument, AChildThatIsNoDocumentObjectOutlivesLaterReferences) {
    ArchiveBuilder s;
    s.set_file_version(94994);
    s.object("CContainer");
    s.doc_ob(DocObFields("Container"));
    s.count(0).text("Box").i16(0).rect(0, 0, 20, 20);
    s.dword(2);
    const int pin = s.object("CPlug2");
    s.i16(0).text("1").count(0);
    s.object("CLine2");
    s.doc_ob(DocObFields("Line", 42));
    s.ref(pin).null_ref();
    s.rect(0, 0, 0, 0).rect(0, 0, 1, 1).rect(0, 0, 1, 1).i32(0).i32(0).i32(0).i32(0).dword(0).text("default");
    s.strings({}).i32(0).byte(0);
    std::unique_ptr<CContainer> c;
    try {
        c = read_container(s);
    } catch (const CArchiveException&) {
        return;  // refusing the file is fine too; reading freed memory is not
    }
    ASSERT_TRUE(c);
    for (CDocOb* child : c->children()) EXPECT_NE(dynamic_cast<CLine2*>(child), nullptr);
}

// Old files keep lines and labelled boxes as graphic objects among the
// container's children: a line becomes a wire between its pins, a box a
// "Panel Group" with its label and rectangle; a line with a missing pin is
// dropped.
TEST(ContainerDocument, GraphicObjectsOfOldFilesBecomeWiresAndPanelGroups) {
    for (int32_t version : {7, 8, 9}) {
        SCOPED_TRACE(version);
        TestTypes types;
        MessageRecorder messages;
        ScopedSkinManager skins;
        PatchWriter w(types.registry);
        PatchWriter::Module& box = w.container();
        PatchWriter::Module& x = w.module("Test Gain");
        PatchWriter::Module& y = w.module("Test Osc");
        x.title = "X";
        y.title = "Y";
        box.box->modules = {&x, &y};
        PatchWriter::LegacyLine& line = w.legacy_line(&y.pin("Out"), &x.pin("Signal"));
        line.id = 3;
        PatchWriter::LegacyLine& broken = w.legacy_line(&y.pin("Out"), nullptr);
        box.box->legacy_lines = {&line, &broken};
        box.box->legacy_boxes = {&w.legacy_panel_box("Mixer", {20, 30, 220, 130})};
        ArchiveBuilder b;
        b.set_file_version(version);
        w.write(b, box);

        std::unique_ptr<CContainer> c;
        {
            LoadVersionScope v(version);
            c = read_container(b);
        }
        ASSERT_TRUE(c);
        std::vector<CLine2*> wires;
        std::vector<CPanelBox2*> groups;
        for (CDocOb* child : c->children()) {
            if (auto* wire = dynamic_cast<CLine2*>(child)) wires.push_back(wire);
            if (auto* group = dynamic_cast<CPanelBox2*>(child)) groups.push_back(group);
            EXPECT_EQ(child->GetParent(), c.get());
        }
        ASSERT_EQ(wires.size(), 1u) << "the line with a missing pin is dropped";
        CLine2* wire = wires[0];
        ASSERT_TRUE(wire->from() && wire->to());
        // (Modules of files from 8 to 36 load inert: the pins are known by
        // their module and index.)
        ASSERT_TRUE(wire->from()->owner() && wire->to()->owner());
        EXPECT_EQ(wire->from()->owner()->GetName(), "Y");
        EXPECT_EQ(wire->from()->pin_index(), y.pin("Out").index);
        EXPECT_EQ(wire->to()->owner()->GetName(), "X");
        EXPECT_EQ(wire->to()->pin_index(), x.pin("Signal").index);
        EXPECT_EQ(wire->from()->wires(), std::vector<CLine2*>{wire});
        EXPECT_EQ(wire->to()->wires(), std::vector<CLine2*>{wire});
        if (version < 10) {
            ASSERT_EQ(groups.size(), 1u);
            EXPECT_EQ(groups[0]->GetName(), "Mixer");
            ASSERT_TRUE(groups[0]->GetType());
            EXPECT_EQ(groups[0]->GetType()->GetName(), "Panel Group");
            EXPECT_EQ(groups[0]->GetRect(VIEW_PANEL), (KvRect{20, 30, 220, 130}));
        }
    }
}

// From version 10 on only lines are converted (up to version 44); other
// graphic objects are skipped.
TEST(ContainerDocument, LaterFilesConvertOnlyTheirLines) {
    for (int32_t version : {10, 44, 45}) {
        SCOPED_TRACE(version);
        TestTypes types;
        MessageRecorder messages;
        ScopedSkinManager skins;
        PatchWriter w(types.registry);
        PatchWriter::Module& box = w.container();
        PatchWriter::Module& x = w.module("Test Gain");
        PatchWriter::Module& y = w.module("Test Osc");
        box.box->modules = {&x, &y};
        box.box->legacy_lines = {&w.legacy_line(&y.pin("Out"), &x.pin("Signal"))};
        box.box->legacy_boxes = {&w.legacy_panel_box("Mixer", {0, 0, 50, 50})};
        ArchiveBuilder b;
        b.set_file_version(version);
        w.write(b, box);
        std::unique_ptr<CContainer> c;
        {
            LoadVersionScope v(version);
            c = read_container(b);
        }
        ASSERT_TRUE(c);
        size_t wires = 0, groups = 0;
        for (CDocOb* child : c->children()) {
            wires += dynamic_cast<CLine2*>(child) ? 1 : 0;
            groups += dynamic_cast<CPanelBox2*>(child) ? 1 : 0;
        }
        EXPECT_EQ(wires, version < 45 ? 1u : 0u);
        EXPECT_EQ(groups, 0u);
        EXPECT_EQ(c->children().size(), 2u + wires);
    }
}

}  // namespace container_test
