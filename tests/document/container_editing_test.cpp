// A container's walks over its objects (into the containers that show their
// controls), the commands its program strip sends, and the editing
// operations: pasting the clipboard's objects and inserting another file.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/cfile.h"
#include "document/archive/archive_exception.h"
#include "document/container.h"
#include "document/it_doc_ob.h"
#include "document/patch_document.h"
#include "document/plug.h"
#include "document/programs/fx_file.h"
#include "test_modules.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/document_writer.h"
#include "tools/writers/patch_writer.h"
#include "tools/writers/skin_writer.h"
#include "tests/support/temp_folder.h"

namespace container_editing_test {

using namespace doc_test;

namespace {

std::vector<CDocOb*> walk(GenericIterator<CDocOb>& it) {
    std::vector<CDocOb*> out;
    for (it.First(); !it.IsDone(); it.Next()) out.push_back(it.Current());
    return out;
}

// A container of the registry's "Container" type without an IO module.
CContainer* bare_container(TestTypes& types, const char* show_controls = "0") {
    auto* c = new CContainer(types["Container"]);
    c->FindPlug("Show Controls")->SetValueText(show_controls);
    return c;
}

// Adds the objects so that the container lists them in this order (a module
// goes to the front of the list).
void add_in_order(CContainer& c, const std::vector<CDocOb*>& objects) {
    for (size_t i = objects.size(); i-- > 0;) ASSERT_TRUE(c.AddChild(objects[i]));
}

// Records what reaches a notifier.
struct CodeRecorder : Notifiable {
    void OnNotify(Notifier*, int32_t code, intptr_t arg) override { seen.push_back({code, arg}); }
    int count(int32_t code) const {
        int n = 0;
        for (const auto& s : seen) n += s.first == code ? 1 : 0;
        return n;
    }
    std::vector<std::pair<int32_t, intptr_t>> seen;
};

// Answers every file dialog with a cancel and records the questions.
struct CancelledDialogs : FxFileServices {
    CancelledDialogs() { set_fx_file_services(this); }
    ~CancelledDialogs() override { set_fx_file_services(nullptr); }
    int BrowseForFile(std::string&, const std::string& extension, bool reading) override {
        asked.push_back(extension + (reading ? " to read" : " to write"));
        return 2;
    }
    std::string ResolveFileName(const std::string& name, const std::string&) override { return name; }
    std::vector<std::string> asked;
};

// The clipboard for the test's time, given back afterwards.
struct ClipboardScope {
    ClipboardScope() : saved(CContainer::Clipboard()) {}
    ~ClipboardScope() { CContainer::Clipboard() = saved; }
    std::vector<uint8_t> saved;
};

}  // namespace

TEST(ContainerWalks, TheRecursiveWalkEntersOnlyContainersThatShowTheirControls) {
    TestTypes types;
    std::unique_ptr<CContainer> top(bare_container(types));
    CUG* a = types.make("Test Gain");
    CContainer* shown = bare_container(types, "1");
    CContainer* on_module = bare_container(types, "2");
    CContainer* hidden = bare_container(types, "0");
    CContainer* negative = bare_container(types, "-1");
    CUG* b = types.make("Test Gain");
    CUG* c = types.make("Test Osc");
    CUG* d = types.make("Test Osc");
    CUG* e = types.make("Test Gain");
    CUG* f = types.make("Test Gain");
    add_in_order(*top, {a, shown, hidden, negative});
    add_in_order(*shown, {b, on_module, c});
    add_in_order(*on_module, {d});
    add_in_order(*hidden, {e});
    add_in_order(*negative, {f});

    it_doc_ob children(*top);
    EXPECT_EQ(walk(children), (std::vector<CDocOb*>{a, shown, hidden, negative}));
    // Depth first; after a shown container's objects the walk goes on with
    // its next sibling. "-1" shows controls for the engine, not for the walk.
    it_imbedded_doc_ob_recursive all(*top);
    EXPECT_EQ(walk(all), (std::vector<CDocOb*>{a, shown, b, on_module, d, c, hidden, negative}));
    EXPECT_EQ(walk(all), walk(all)) << "First starts again";
    EXPECT_TRUE(negative->ShowControlsOn());

    // A shown, empty container as the only child: itself, once.
    std::unique_ptr<CContainer> lone(bare_container(types));
    ASSERT_TRUE(lone->AddChild(bare_container(types, "1")));
    it_imbedded_doc_ob_recursive one(*lone);
    EXPECT_EQ(walk(one).size(), 1u);
    std::unique_ptr<CContainer> empty(bare_container(types));
    it_imbedded_doc_ob_recursive none(*empty);
    none.First();
    EXPECT_TRUE(none.IsDone());
    EXPECT_EQ(none.Current(), nullptr);
}

// The container takes the commands of its program strip and no other module
// command.
TEST(ContainerCommands, TheProgramStripsCommandsAreTakenOthersIgnored) {
    TestTypes types;
    CancelledDialogs dialogs;
    std::unique_ptr<CContainer> c(types.make<CContainer>("Container"));
    c->OnCommand(CMD_FIRST_PROGRAM + 5);
    EXPECT_EQ(c->GetCurrentProgram(), 5);
    c->OnCommand(CMD_FIRST_PROGRAM + 127);
    EXPECT_EQ(c->GetCurrentProgram(), 127);
    c->OnCommand(34918);  // a module's disabled toggle
    EXPECT_FALSE(c->disabled_flag());
    for (int32_t id : {CMD_LOAD_BANK, CMD_SAVE_BANK, CMD_LOAD_INST, CMD_SAVE_INST}) c->OnCommand(id);
    EXPECT_EQ(dialogs.asked,
              (std::vector<std::string>{"fxb to read", "fxb to write", "fxp to read", "fxp to write"}));
}

TEST(ContainerPaste, TheClipboardsObjectsArePlacedSelectedAndKeepOneSpare) {
    TestTypes types;
    ClipboardScope keep;
    PatchWriter w(types.registry);
    PatchWriter::Module& g1 = w.module("Test Gain");
    g1.rect = {10, 20, 30, 40};
    PatchWriter::Module& g2 = w.module("Test Gain");
    g2.rect = {50, 60, 70, 80};
    PatchWriter::Module& sw = w.module("Test Switch");
    sw.rect = {30, 40, 50, 60};
    sw.add_copy(sw.pin("Spare"));  // two idle spares
    ArchiveBuilder b;
    b.set_file_version(kCurrentFileVersion);
    b.dword(3);
    for (PatchWriter::Module* m : {&g1, &g2, &sw}) w.write(b, *m);
    CContainer::Clipboard() = b.bytes();

    CodeRecorder codes;
    std::unique_ptr<CContainer> c(types.make<CContainer>("Container"));
    CDocOb* old = c->AddChild(types.make("Test Osc"));
    old->SetSelected(true, false);
    c->AddListener(&codes);
    const size_t before = c->children().size();
    ASSERT_TRUE(c->Paste(100, 200, VIEW_STRUCTURE));
    ASSERT_EQ(c->children().size(), before + 3);
    EXPECT_FALSE(old->IsSelected());
    // The mean top-left corner (30, 40) lands on the point.
    std::vector<KvRect> rects;
    for (size_t i = 0; i < 3; ++i) {
        CDocOb* o = c->children()[i];
        EXPECT_TRUE(o->IsSelected());
        EXPECT_EQ(o->GetParent(), c.get());
        rects.push_back(o->GetRect(VIEW_STRUCTURE));
    }
    EXPECT_EQ(rects, (std::vector<KvRect>{{100, 200, 120, 220}, {120, 220, 140, 240}, {80, 180, 100, 200}}));
    EXPECT_EQ(codes.count(NC_BRING_TO_TOP), 3);
    EXPECT_EQ(codes.count(NC_CHILD_ADDED), 3);
    auto* pasted_switch = static_cast<CUG*>(c->children()[0]);
    int spares = 0;
    for (CPlug2* p : pasted_switch->pins()) spares += p->IsUnusedSpare() ? 1 : 0;
    EXPECT_EQ(spares, 1);

    // Without a point, around the middle of the structure window (250, 200)
    // give or take 8.
    ASSERT_TRUE(c->Paste(-1, -1, VIEW_STRUCTURE));
    const KvRect r = c->children()[2]->GetRect(VIEW_STRUCTURE);
    EXPECT_GE(r.left, 250 - 7 - 30 + 10);
    EXPECT_LE(r.left, 250 + 8 - 30 + 10);
    EXPECT_GE(r.top, 200 - 7 - 40 + 20);
    EXPECT_LE(r.top, 200 + 8 - 40 + 20);
}

TEST(ContainerPaste, AnEmptyOrDamagedClipboardInsertsNothing) {
    TestTypes types;
    ClipboardScope keep;
    std::unique_ptr<CContainer> c(types.make<CContainer>("Container"));
    CDocOb* old = c->AddChild(types.make("Test Osc"));
    const size_t before = c->children().size();
    struct Case {
        std::vector<uint8_t> clipboard;
        bool readable;
    };
    const std::vector<Case> cases = {
        {{}, true},                 // never copied
        {{0, 0, 0, 0}, true},       // a copy of nothing
        {{3, 0, 0, 0, 0xFF}, false},  // cut short
        {{1, 0}, false},
    };
    for (const Case& k : cases) {
        old->SetSelected(true, false);
        CContainer::Clipboard() = k.clipboard;
        EXPECT_EQ(c->Paste(5, 5, VIEW_PANEL), k.readable) << k.clipboard.size();
        EXPECT_EQ(c->children().size(), before);
        EXPECT_FALSE(old->IsSelected()) << "the children are deselected first";
    }
}

TEST(ContainerPaste, AFailedCopyLeavesTheClipboardAsItWas) {
    TestTypes types;
    ClipboardScope keep;
    std::unique_ptr<CContainer> c(types.make<CContainer>("Container"));
    CDocOb* gain = c->AddChild(types.make("Test Gain"));
    const std::vector<uint8_t> earlier = {0, 0, 0, 0};
    CContainer::Clipboard() = earlier;
    gain->SetSelected(true, false);
    EXPECT_THROW(c->Copy(), CArchiveException);
    EXPECT_EQ(CContainer::Clipboard(), earlier);
    gain->SetSelected(false, false);
    CContainer::Clipboard() = {9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(c->Copy()) << "nothing selected";
    EXPECT_EQ(CContainer::Clipboard(), (std::vector<uint8_t>{0, 0, 0, 0}));
}

namespace {

// A patch file whose root holds these modules.
std::string write_file(TempFolder& folder, const char* name, PatchWriter& w,
                       const std::vector<PatchWriter::Module*>& modules) {
    PatchWriter::Module& root = w.container();
    root.box->modules = modules;
    ArchiveBuilder b;
    b.set_file_version(kCurrentFileVersion);
    DocumentHeader h;
    write_document_header(b, kCurrentFileVersion, h);
    w.write(b, root);
    const std::string path = folder.file(name);
    write_bytes(path, b.bytes());
    return path;
}

}  // namespace

TEST(ContainerInsertFromFile, EachFileInsertsNothingAndSaysWhy) {
    TestTypes types;
    ClipboardScope keep;
    MessageRecorder messages;
    TempFolder folder;
    CKelvortanDocVST doc(nullptr);
    std::unique_ptr<CContainer> c(types.make<CContainer>("Container"));
    c->SetDocument(&doc);
    const size_t before = c->children().size();

    EXPECT_THROW(c->InsertFromFile(VIEW_PANEL, folder.file("missing.kv1"), -1, -1), CFileException);

    // A patch's root holds its IO module, which is not copied: the copy
    // refuses, and the clipboard's earlier objects are not pasted either.
    PatchWriter w1(types.registry);
    const std::string with_io = write_file(folder, "io.kv1", w1, {&w1.module("Test Gain"), &w1.module("IO Mod")});
    PatchWriter earlier(types.registry);
    ArchiveBuilder clip;
    clip.set_file_version(kCurrentFileVersion);
    clip.dword(1);
    earlier.write(clip, earlier.module("Test Gain"));
    CContainer::Clipboard() = clip.bytes();
    c->InsertFromFile(VIEW_PANEL, with_io, -1, -1);
    EXPECT_EQ(c->children().size(), before);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Can't Copy (or Cut) an 'IO Module'. Please un-select it and try again");

    // Document objects do not store: the copy ends with the archive's error.
    PatchWriter w2(types.registry);
    const std::string plain = write_file(folder, "plain.kv1", w2, {&w2.module("Test Gain")});
    EXPECT_THROW(c->InsertFromFile(VIEW_PANEL, plain, 10, 10), CArchiveException);
    EXPECT_EQ(c->children().size(), before);

    // An empty patch copies nothing and pastes nothing.
    PatchWriter w3(types.registry);
    const std::string empty = write_file(folder, "empty.kv1", w3, {});
    c->InsertFromFile(VIEW_PANEL, empty, 10, 10);
    EXPECT_EQ(c->children().size(), before);
    EXPECT_EQ(CContainer::Clipboard(), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(doc.root(), nullptr) << "the document's own root is not touched";
    c->SetDocument(nullptr);
}

}  // namespace container_editing_test
