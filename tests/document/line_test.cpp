#include "document/line.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/load_version.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "test_modules.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/patch_writer.h"

namespace line_test {

using namespace doc_test;

namespace {

bool lists(CPlug2* pin, CLine2* wire) {
    for (CLine2* w : pin->wires())
        if (w == wire) return true;
    return false;
}

// A container written with its children: modules, then wires.
void write_container(PatchWriter& w, ArchiveBuilder& b, PatchWriter::Module& box,
                     const std::vector<PatchWriter::Module*>& modules, const std::vector<PatchWriter::Wire*>& wires) {
    w.write(b, box);
    b.i32(static_cast<int32_t>(modules.size() + wires.size()));
    for (auto* m : modules) w.write(b, *m);
    for (auto* x : wires) w.write(b, *x);
}

std::unique_ptr<TestContainerDoc> read_container(const ArchiveBuilder& b, int32_t version = kCurrentFileVersion) {
    LoadVersionScope scope(version);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<TestContainerDoc> box(ar.ReadObjectOf<TestContainerDoc>());
    ar.DeleteUnclaimed();
    if (box) box->AfterLoad();
    return box;
}

}  // namespace

TEST(Wires, ConnectAndCleanUpBothEnds) {
    TestTypes types;
    TestContainerDoc box(types["Test Container"]);
    auto* osc = static_cast<CUG*>(box.AddChild(types.make("Test Osc")));
    auto* gain = static_cast<CUG*>(box.AddChild(types.make("Test Gain")));
    CPlug2* out = osc->FindPlug("Out");
    CPlug2* in = gain->FindPlug("Signal");

    // Made as (input, output): from is the output.
    CLine2* w = in->ConnectPins(out);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->from(), out);
    EXPECT_EQ(w->to(), in);
    EXPECT_TRUE(lists(out, w) && lists(in, w));
    EXPECT_EQ(w->GetName(), "Line");
    EXPECT_EQ(w->GetType(), types["Line"]);
    EXPECT_EQ(w->GetRect(VIEW_PANEL), KvRect{});
    w->SetRect(VIEW_PANEL, {1, 2, 3, 4});
    EXPECT_EQ(w->GetRect(VIEW_STRUCTURE), (KvRect{1, 2, 3, 4})) << "stored whatever the view kind";
    EXPECT_TRUE(w->IsConsistent());
    EXPECT_EQ(out->GetConnectedPlug(), in);
    EXPECT_TRUE(in->IsConnectedTo(out));

    // Deleting the wire takes it out of both pins and the container, whose
    // listeners hear code 16 with it.
    NoteLog log;
    box.AddListener(&log);
    w->Delete();
    EXPECT_TRUE(out->wires().empty() && in->wires().empty());
    EXPECT_EQ(box.children.size(), 2u);
    bool heard = false;
    for (const auto& n : log.seen) heard = heard || (n.first == NC_CHILD_GONE && n.second == notify_arg(w));
    EXPECT_TRUE(heard);
    box.RemoveListener(&log);

    // Deleting a pin deletes its wires: the far pins no longer list them.
    CLine2* w2 = out->ConnectPins(in);
    CLine2* w3 = out->ConnectPins(gain->FindPlug("Gain"));
    ASSERT_TRUE(w2 && w3);
    EXPECT_EQ(box.children.size(), 4u);
    osc->RemovePlug(out);
    EXPECT_TRUE(in->wires().empty());
    EXPECT_TRUE(gain->FindPlug("Gain")->wires().empty());
    EXPECT_EQ(box.children.size(), 2u);

    // Marking a wire as feedback.
    CLine2* w4 = gain->FindPlug("Out")->ConnectPins(osc->FindPlug("Pitch"));
    NoteLog wire_log;
    w4->AddListener(&wire_log);
    EXPECT_TRUE(gain->MarkFeedbackWiresTo(osc));
    EXPECT_FALSE(gain->MarkFeedbackWiresTo(gain));
    EXPECT_TRUE(w4->highlighted());
    EXPECT_EQ(wire_log.seen, (std::vector<std::pair<int32_t, intptr_t>>{{NC_RECT, 0}, {NC_WIRE_HIGHLIGHT, 0}}));
    w4->RemoveListener(&wire_log);

    // A module is selected: its wires are in the selection only with both
    // ends' modules.
    osc->SetSelected(true, false);
    EXPECT_FALSE(w4->IsInSelection());
    gain->SetSelected(true, false);
    EXPECT_TRUE(w4->IsInSelection());
}

// Wires read from a file are kept only when both ends are there and list
// them; the others are dropped after load.
TEST(Wires, BrokenWiresAreDroppedAfterLoad) {
    TestTypes types;
    PatchWriter w(types.registry);
    auto& box = w.module("Test Container");
    box.class_name = "TestContainerDoc";
    auto& osc = w.module("Test Osc");
    auto& gain = w.module("Test Gain");
    auto& good = w.connect(osc.pin("Out"), gain.pin("Signal"));
    auto& no_end = w.wire(&osc.pin("Out"), nullptr);
    osc.pin("Out").wires.push_back(&no_end);
    auto& unlisted = w.wire(&osc.pin("Out"), &gain.pin("Gain"));  // no pin lists it
    auto& half = w.wire(&osc.pin("Out"), &gain.pin("Mode"));      // only the from pin lists it
    osc.pin("Out").wires.push_back(&half);
    auto& stray = w.wire(&osc.pin("Out"), &gain.pin("Signal"));  // listed by a pin that is no end
    osc.pin("Pitch").wires.push_back(&stray);
    osc.pin("Out").wires.push_back(&stray);
    gain.pin("Signal").wires.push_back(&stray);
    ArchiveBuilder b;
    write_container(w, b, box, {&osc, &gain}, {&good, &no_end, &unlisted, &half, &stray});

    std::unique_ptr<TestContainerDoc> c = read_container(b);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->children.size(), 3u) << "two modules and the one good wire";
    auto* line = dynamic_cast<CLine2*>(c->children.back());
    ASSERT_TRUE(line);
    auto* m_osc = dynamic_cast<CUG*>(c->children[1]);
    auto* m_gain = dynamic_cast<CUG*>(c->children[0]);
    ASSERT_TRUE(m_osc && m_gain);
    EXPECT_EQ(line->from(), m_osc->FindPlug("Out"));
    EXPECT_EQ(line->to(), m_gain->FindPlug("Signal"));
    EXPECT_EQ(m_osc->FindPlug("Out")->wires(), std::vector<CLine2*>{line});
    EXPECT_EQ(m_gain->FindPlug("Signal")->wires(), std::vector<CLine2*>{line});
    EXPECT_TRUE(m_osc->FindPlug("Pitch")->wires().empty());
    EXPECT_TRUE(m_gain->FindPlug("Mode")->wires().empty());
}

// Old files: version 36 and older store no wire lists in pins; their wires
// are listed as read from an old file.
TEST(Wires, OldFileWiresAreListed) {
    TestTypes types;
    CLine2::OldFileWires().clear();
    PatchWriter w(types.registry);
    auto& osc = w.module("Test Osc");
    auto& x = w.wire(&osc.pin("Out"), &osc.pin("Pitch"));
    ArchiveBuilder b;
    b.set_file_version(30);
    w.write(b, x);
    LoadVersionScope scope(30);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<CLine2> line(ar.ReadObjectOf<CLine2>());
    ASSERT_TRUE(line);
    EXPECT_EQ(CLine2::OldFileWires(), std::vector<CLine2*>{line.get()});
    EXPECT_EQ(line->GetType(), types["Line"]);
    ASSERT_TRUE(line->from());
    EXPECT_EQ(line->from()->pin_index(), 2);
    EXPECT_TRUE(line->from()->wires().empty()) << "the pins of old files list no wires";
    EXPECT_EQ(ar.UnclaimedCount(), 2u) << "the two pins wait for a module";
    line.reset();
    EXPECT_TRUE(CLine2::OldFileWires().empty());
}

// Every prefix of a patch with modules, spares, IO pins and wires ends with
// an archive error, and nothing is freed twice or leaked (the sanitizers
// check); the whole patch reads.
TEST(Wires, TruncatedPatchesFailCleanly) {
    TestTypes types;
    PatchWriter w(types.registry);
    auto& box = w.module("Test Container");
    box.class_name = "TestContainerDoc";
    auto& osc = w.module("Test Osc");
    auto& gain = w.module("Test Gain");
    auto& sw = w.module("Test Switch");
    auto& io = w.module("Test IO Mod");
    auto& w1 = w.connect(osc.pin("Out"), gain.pin("Signal"));
    auto& w2 = w.connect(gain.pin("Out"), sw.pin("Spare"));
    sw.add_copy(sw.pin("Spare"));
    auto& w3 = w.connect(sw.pin("Out"), io.pin("Spare"));
    io.pin("Spare").direction = DR_IN;
    io.pin("Spare").partner = &box.pin("Spare");
    box.pin("Spare").partner = &io.pin("Spare");
    box.pin("Spare").direction = DR_OUT;
    auto& w4 = w.connect(osc.pin("Out"), sw.pin_at(2));
    for (const int32_t version : {37, 94994}) {
        w.start_archive();
        ArchiveBuilder b;
        b.set_file_version(version);
        write_container(w, b, box, {&osc, &gain, &sw, &io}, {&w1, &w2, &w3, &w4});
        std::unique_ptr<TestContainerDoc> whole = read_container(b, version);
        ASSERT_TRUE(whole) << version;
        EXPECT_EQ(whole->children.size(), 8u) << version;
        for (size_t n = 0; n < b.size(); ++n) {
            LoadVersionScope scope(version);
            MemorySource src(b.bytes().data(), n);
            CArchive ar(src);
            EXPECT_THROW(delete ar.ReadObjectOf<TestContainerDoc>(), CArchiveException) << version << " " << n;
        }
    }
}

// A pin that a second module claims is a damaged file; the read fails and
// every object goes once.
TEST(Wires, APinOfTwoModulesEndsTheRead) {
    TestTypes types;
    PatchWriter w(types.registry);
    auto& a = w.module("Test Gain");
    ArchiveBuilder b;
    w.write(b, a);
    // A second module that lists a's first pin as its own.
    b.object("CUG");
    b.doc_ob(DocObFields("Test Gain", 500));
    b.count(1);
    b.ref(4);  // a's first pin (class CUG 1, a 2, class CPlug2 3, the pin 4)
    b.text("B").i16(0).rect(0, 0, 20, 20);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<CUG> first(ar.ReadObjectOf<CUG>());
    ASSERT_TRUE(first);
    EXPECT_THROW(ar.ReadObjectOf<CUG>(), CArchiveException);
    EXPECT_EQ(first->PlugAt(0)->owner(), first.get());
}

}  // namespace line_test
