// Undo checkpoints: whole-patch snapshots of the document's root, the undo
// manager's list and cursor, and the failures of writing and reading them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/archive/archive.h"
#include "document/archive/archive_exception.h"
#include "document/command_mgr.h"
#include "document/container.h"
#include "document/patch_document.h"
#include "tests/document/test_modules.h"
#include "tools/writers/document_writer.h"
#include "tools/writers/patch_writer.h"
#include "document/module_registry.h"

namespace undo_test {

using namespace doc_test;

namespace {

// A root container that can store itself: its title only. Lets the manager
// run on snapshots that succeed.
class SnapshotBox : public CContainer {
    KV_DECLARE_SERIAL(SnapshotBox)
public:
    // Static because a restore reads into a new object that a test cannot reach beforehand; the
    // flag is therefore shared by all boxes, across tests too.
    static inline bool fail_next_load = false;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteString(GetName());
            return;
        }
        // Cleared before the throw, so one armed flag fails one load and the next restore
        // succeeds.
        if (fail_next_load) {
            fail_next_load = false;
            throw_archive_error(CArchiveException::endOfFile);
        }
        SetName(ar.ReadString());
    }
};
KV_IMPLEMENT_SERIAL(SnapshotBox, CContainer, 1, false)

class Host : public PatchDocumentHost {
public:
    void ExtractModuleDlls(std::vector<std::unique_ptr<imbedded_file>>&) override {}
    // Ignores the requested name and reports success whatever patch holds, so patch must be filled
    // before the document loads.
    bool FindEmbeddedPatch(const std::string&, std::vector<uint8_t>& bytes, std::string&) override {
        bytes = patch;
        return true;
    }
    bool ReadLibraryPatch(const std::string&, std::vector<uint8_t>&) override { return false; }
    std::vector<uint8_t> patch;
};

class Document : public CKelvortanDocVST {
public:
    explicit Document(Host* host) : CKelvortanDocVST(host) {}
    // Records the name at the moment of opening, so an object must have its title by then to be
    // logged under it.
    void OpenWindow(CDocOb* object, int32_t view_kind, const std::string&, int32_t) override {
        windows.emplace_back(object->GetName(), view_kind);
    }
    std::vector<std::pair<std::string, int32_t>> windows;
};

class App : public UndoHost {
public:
    CKelvortanDocBase* UndoDocument() override {
        // Counts the calls, which lets a test prove that a disabled manager does not even ask for
        // the document.
        ++asked;
        return document;
    }
    bool IsEngineRunning() override { return running; }
    void StopSound() override { log.push_back("stop"); }
    void RestartSound() override { log.push_back("restart"); }
    void SetUndoMenuTexts(const std::string& undo, const std::string& redo) override {
        menu.push_back(undo + "|" + redo);
    }
    CKelvortanDocBase* document = nullptr;
    bool running = false;
    int asked = 0;
    std::vector<std::string> log;
    std::vector<std::string> menu;
};

// A real container "Real" (panel and structure windows open) holding a
// sub-container "Sub" (panel window open).
void write_container(ArchiveBuilder& b, const std::string& title, uint32_t open_windows,
                     const std::vector<std::string>& subs = {}) {
    // The module references and the pointers put in top.box->modules refer to objects obtained
    // from w, so w has to live until write has run.
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& top = w.container();
    top.title = title;
    top.box->open_windows = open_windows;
    for (const std::string& s : subs) {
        PatchWriter::Module& sub = w.container();
        sub.title = s;
        sub.box->open_windows = 0x80;
        top.box->modules.push_back(&sub);
    }
    w.write(b, top);
}

std::vector<uint8_t> real_snapshot() {
    // Holds just the container, without the document header that Fixture writes first, because
    // RestoreSnapshot reads a bare root object.
    ArchiveBuilder b;
    write_container(b, "Real", 0x180, {"Sub"});
    return b.bytes();
}

// A document whose root is read from the writer's bytes.
struct Fixture {
    explicit Fixture(bool real_root = false) {
        ArchiveBuilder b;
        write_document_header(b, kCurrentFileVersion, {});
        if (real_root) {
            write_container(b, "Real", 0, {"Sub"});
        } else {
            // The class name followed by one string is what SnapshotBox::Serialize reads back, so
            // the root starts with the title "A".
            b.object("SnapshotBox");
            b.text("A");
        }
        // Must come before LoadEmbeddedPatch, which gets its bytes through host.FindEmbeddedPatch.
        host.patch = b.bytes();
        EXPECT_TRUE(doc.LoadEmbeddedPatch("Kv.dll"));
        app.document = &doc;
    }
    std::string title() const { return doc.root() ? doc.root()->GetName() : "(none)"; }
    // Changes the root directly, past the manager. Tests edit first and checkpoint afterwards, so
    // a checkpoint holds the state its command produced.
    void edit(const std::string& title) { doc.root()->SetName(title); }

    // The order of the members matters: the test types are installed before the document loads and
    // removed after it is destroyed, and host exists before doc takes its address.
    TestTypes types;
    MessageRecorder messages;
    Host host;
    Document doc{&host};
    App app;
};

// Needs no base class; DoVisualCommand works with a target that has this OnCommand signature.
struct VisualStub {
    void OnCommand(int32_t id, int32_t x, int32_t y) { calls.push_back({id, x, y}); }
    std::vector<std::vector<int32_t>> calls;
};

class CommandTarget : public CDocOb {
public:
    void OnCommand(int32_t id) override { commands.push_back(id); }
    std::vector<int32_t> commands;
};

}  // namespace

TEST(Undo, ADisabledManagerTakesNoCheckpoints) {
    Fixture f;
    CommandMgr mgr(&f.app, false);
    EXPECT_FALSE(mgr.enabled());
    VisualStub visual;
    CommandTarget target;
    mgr.TakeCheckpoint("Edit");
    mgr.DoVisualCommand(&visual, 7, "Move", 1, 2);
    mgr.DoCommand(&target, CMD_HELP, 0, "Help");
    EXPECT_EQ(mgr.checkpoint_count(), 0u);
    EXPECT_EQ(mgr.current(), nullptr);
    // The early exit comes before the document is looked up, not merely before the snapshot is
    // stored.
    EXPECT_EQ(f.app.asked, 0);
    EXPECT_TRUE(f.app.menu.empty());
    EXPECT_EQ(visual.calls.size(), 1u) << "the commands still run";
    EXPECT_EQ(target.commands, std::vector<int32_t>{CMD_HELP});

    // Undo and redo without a checkpoint change nothing.
    CContainer* root = f.doc.root();
    mgr.Undo();
    mgr.Redo();
    EXPECT_EQ(f.doc.root(), root);
    EXPECT_TRUE(f.app.log.empty());
}

TEST(Undo, CommandsTakeACheckpointOnlyWithAnUndoName) {
    Fixture f;
    CommandMgr mgr(&f.app);
    VisualStub visual;
    // The empty undo name is what suppresses the checkpoint; the command still runs with its id
    // and both coordinates.
    mgr.DoVisualCommand(&visual, 35000, "", 4, 5);
    ASSERT_EQ(visual.calls.size(), 1u);
    EXPECT_EQ(visual.calls[0], (std::vector<int32_t>{35000, 4, 5}));
    EXPECT_EQ(mgr.checkpoint_count(), 0u);
    mgr.DoVisualCommand(&visual, 35001, "Move", 0, 0);
    CommandTarget target;
    mgr.DoCommand(&target, CMD_PROPERTIES, 9, "");
    mgr.DoCommand(&target, CMD_HELP, 9, "Help");
    EXPECT_EQ(target.commands, (std::vector<int32_t>{CMD_PROPERTIES, CMD_HELP}));
    // Four commands ran, but just "Move" and "Help" carried a name, and the cursor stands on the
    // later one.
    ASSERT_EQ(mgr.checkpoint_count(), 2u);
    EXPECT_EQ(mgr.current()->name(), "Help");
}

TEST(Undo, UndoAndRedoWalkTheCheckpoints) {
    Fixture f;
    f.app.running = true;
    CommandMgr mgr(&f.app);
    // Stores the starting state "A" as a checkpoint with an empty name, hence the bare "Undo "
    // below and a count of 3 after two more.
    mgr.Reset();
    EXPECT_EQ(mgr.undo_text(), "Undo ");
    EXPECT_EQ(mgr.redo_text(), "Redo");
    f.edit("B");
    mgr.TakeCheckpoint("Rename B");
    f.edit("C");
    mgr.TakeCheckpoint("Rename C");
    ASSERT_EQ(mgr.checkpoint_count(), 3u);
    EXPECT_EQ(mgr.undo_text(), "Undo Rename C");
    EXPECT_EQ(mgr.redo_text(), "Redo");
    EXPECT_TRUE(f.app.log.empty()) << "taking a checkpoint leaves the sound alone";

    // One move of the cursor and what must hold after it; restored is false where the cursor is
    // already at an end of the list.
    struct Step {
        bool undo;
        const char* title;
        const char* undo_text;
        const char* redo_text;
        bool restored;
    };
    // The cursor starts on "C", the last of A, B, C. Undo names the checkpoint it stands on and
    // redo the next one, so at "B" the texts are "Undo Rename B" and "Redo Rename C".
    const Step steps[] = {
        {true, "B", "Undo Rename B", "Redo Rename C", true},
        {true, "A", "Undo ", "Redo Rename B", true},
        {true, "A", "Undo ", "Redo Rename B", false},  // nothing older
        {false, "B", "Undo Rename B", "Redo Rename C", true},
        {false, "C", "Undo Rename C", "Redo", true},
        {false, "C", "Undo Rename C", "Redo", false},  // nothing newer
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.undo ? "undo to " : "redo to ") + s.title);
        f.app.log.clear();
        f.app.menu.clear();
        CContainer* before = f.doc.root();
        s.undo ? mgr.Undo() : mgr.Redo();
        EXPECT_EQ(f.title(), s.title);
        EXPECT_EQ(mgr.undo_text(), s.undo_text);
        EXPECT_EQ(mgr.redo_text(), s.redo_text);
        // The menu texts are sent exactly once per call, even when there was nothing to restore.
        EXPECT_EQ(f.app.menu, std::vector<std::string>{std::string(s.undo_text) + "|" + s.redo_text});
        // The sound is stopped and restarted just around a real restore; a call at the end of the
        // list does not interrupt it.
        EXPECT_EQ(f.app.log, s.restored ? (std::vector<std::string>{"stop", "restart"}) : std::vector<std::string>{});
        if (s.restored) {
            EXPECT_NE(f.doc.root(), before) << "a new root";
            EXPECT_EQ(f.doc.root()->GetDocument(), &f.doc);
        } else {
            EXPECT_EQ(f.doc.root(), before);
        }
    }

    // A checkpoint taken after an undo drops the newer ones.
    mgr.Undo();
    // Two steps lead from "C" back to "A", so the checkpoint for "D" replaces those for "B" and
    // "C" and leaves two: A and D.
    mgr.Undo();
    f.edit("D");
    mgr.TakeCheckpoint("Rename D");
    EXPECT_EQ(mgr.checkpoint_count(), 2u);
    EXPECT_EQ(mgr.redo_text(), "Redo");
    mgr.Undo();
    EXPECT_EQ(f.title(), "A");
    EXPECT_EQ(mgr.redo_text(), "Redo Rename D");
}

TEST(Undo, TheListKeepsTheNewestTwenty) {
    Fixture f;
    CommandMgr mgr(&f.app);
    // Makes 21 checkpoints, "Edit 0" to "Edit 20", one more than the list holds.
    for (int i = 0; i <= 20; ++i) {
        f.edit(std::to_string(i));
        mgr.TakeCheckpoint("Edit " + std::to_string(i));
    }
    EXPECT_EQ(mgr.checkpoint_count(), CommandMgr::kMaxCheckpoints);
    // More calls than the 19 steps available, so the cursor also has to stop at the oldest
    // checkpoint.
    for (int i = 0; i < 25; ++i) mgr.Undo();
    EXPECT_EQ(f.title(), "1") << "the first checkpoint was dropped";
    EXPECT_EQ(mgr.current()->name(), "Edit 1");
}

TEST(Undo, AFailedRestoreLeavesThePatchAndTheCursor) {
    Fixture f;
    f.app.running = true;
    CommandMgr mgr(&f.app);
    // "First" holds the title "A" and "Second" holds "B"; the undo below therefore reads "First".
    mgr.TakeCheckpoint("First");
    f.edit("B");
    mgr.TakeCheckpoint("Second");
    CContainer* root = f.doc.root();
    f.app.log.clear();
    SnapshotBox::fail_next_load = true;
    EXPECT_THROW(mgr.Undo(), CArchiveException);
    EXPECT_EQ(f.doc.root(), root);
    EXPECT_EQ(f.title(), "B");
    EXPECT_EQ(mgr.current()->name(), "Second");
    EXPECT_EQ(f.app.log, (std::vector<std::string>{"stop", "restart"})) << "the sound comes back";
    // The flag has cleared itself, so the same undo now works, which shows that the failed one
    // left the list usable.
    mgr.Undo();
    EXPECT_EQ(f.title(), "A");
}

TEST(Undo, DocumentObjectsDoNotStoreSoACheckpointFailsAndChangesNothing) {
    Fixture f(true);
    CContainer* root = f.doc.root();
    ASSERT_EQ(f.title(), "Real");
    const size_t children = root->children().size();
    ASSERT_GE(children, 1u);

    // Recognisable bytes, so that a partly written or emptied buffer would show after the failure.
    std::vector<uint8_t> memory_file = {1, 2, 3};
    try {
        f.doc.SaveSnapshot(memory_file);
        ADD_FAILURE() << "no error";
    } catch (const CArchiveException& e) {
        // The cause is checked because another archive error would mean that storing failed for a
        // different reason.
        EXPECT_EQ(e.cause(), CArchiveException::writeOnly);
    }
    EXPECT_EQ(memory_file, (std::vector<uint8_t>{1, 2, 3})) << "the old snapshot stays";
    EXPECT_EQ(f.doc.root(), root);
    EXPECT_EQ(root->children().size(), children);

    // Through the manager: the newer checkpoints go, the rest stays.
    CommandMgr mgr(&f.app);
    EXPECT_THROW(mgr.TakeCheckpoint("Edit"), CArchiveException);
    EXPECT_EQ(mgr.checkpoint_count(), 0u);
    // Reset fails the same way, since it takes a checkpoint of its own.
    EXPECT_THROW(mgr.Reset(), CArchiveException);
    EXPECT_EQ(mgr.checkpoint_count(), 0u);
    EXPECT_EQ(f.doc.root(), root);
    EXPECT_EQ(f.title(), "Real");
    EXPECT_EQ(root->children().size(), children);
}

TEST(Undo, AFailedCheckpointDropsOnlyTheNewerOnes) {
    Fixture f;
    CommandMgr mgr(&f.app);
    mgr.TakeCheckpoint("First");
    mgr.TakeCheckpoint("Second");
    mgr.TakeCheckpoint("Third");
    // Moves the cursor to "Second", so that "Third" is the newer checkpoint a new one has to drop.
    mgr.Undo();
    ASSERT_EQ(mgr.current()->name(), "Second");
    // The root becomes a real container, which cannot be written.
    ASSERT_TRUE(f.doc.RestoreSnapshot(real_snapshot()));
    CContainer* root = f.doc.root();
    EXPECT_THROW(mgr.TakeCheckpoint("Edit"), CArchiveException);
    // "Third" went although the new snapshot failed; "First" and "Second" remain and the cursor
    // has not moved.
    EXPECT_EQ(mgr.checkpoint_count(), 2u);
    EXPECT_EQ(mgr.current()->name(), "Second");
    EXPECT_EQ(f.doc.root(), root);
}

TEST(Undo, RestoreReplacesTheRootAndReopensItsWindows) {
    Fixture f;
    f.doc.RestoreSnapshot(real_snapshot());
    ASSERT_EQ(f.title(), "Real");
    EXPECT_EQ(f.doc.root()->GetDocument(), &f.doc);
    EXPECT_EQ(f.doc.FirstSubContainer()->GetName(), "Sub");
    // Expected order: the root before its child, and the structure window before the panel. The
    // root's flags 0x180 open both kinds, the child's 0x80 just the panel.
    const std::vector<std::pair<std::string, int32_t>> windows = {
        {"Real", VIEW_STRUCTURE}, {"Real", VIEW_PANEL}, {"Sub", VIEW_PANEL}};
    EXPECT_EQ(f.doc.windows, windows);
}

TEST(Undo, ABadSnapshotLeavesThePatchUntouched) {
    const std::vector<uint8_t> whole = real_snapshot();
    // Lacks the last three bytes, so reading starts well and runs out of data before the end.
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 3);
    ArchiveBuilder null_root;
    // A well-formed archive whose root is a null reference; this is reported by returning false,
    // not by an exception.
    null_root.null_ref();
    ArchiveBuilder wrong_class;
    // Names a class that is not a container, so the object cannot become the root.
    wrong_class.object("CLine2");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool throws;
    };
    const Case cases[] = {
        {"empty", {}, true},
        {"truncated", cut, true},
        {"null root", null_root.bytes(), false},
        {"not a container", wrong_class.bytes(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so that one failure cannot affect the next.
        Fixture f;
        CContainer* root = f.doc.root();
        if (c.throws)
            EXPECT_THROW(f.doc.RestoreSnapshot(c.bytes), CArchiveException);
        else
            EXPECT_FALSE(f.doc.RestoreSnapshot(c.bytes));
        EXPECT_EQ(f.doc.root(), root);
        EXPECT_EQ(f.title(), "A");
        EXPECT_TRUE(f.doc.windows.empty());
        // The load version is global state, and a failed read must leave it at the current version
        // for later reads.
        EXPECT_EQ(get_load_version(), kCurrentFileVersion);
    }

    // Without a root nothing is read.
    Host host;
    // Has loaded nothing and so has no root; the snapshot itself is valid, which leaves the
    // missing root as the reason for the refusal.
    Document empty(&host);
    EXPECT_FALSE(empty.RestoreSnapshot(whole));
    EXPECT_EQ(empty.root(), nullptr);
}

}  // namespace undo_test
